#!/usr/bin/env python3
"""A camera on 127.0.0.1 that speaks PTP/IP, for the camera tests.

PTP/IP (CIPA DC-005) carries PTP (ISO 15740) over two TCP connections to one
port: the command connection, which opens with Init_Command_Request, and the
event connection, which opens with Init_Event_Request naming the command
connection's number. Every number is little-endian. The camera plays one of
two bodies:

  canon-eos  a Canon EOS body: it lists RemoteRelease, so libgphoto2 sends
             SetRemoteMode, SetEventMode, GetEvent until a reply holds no
             record, GetDeviceInfoEx and the EOS storage queries; the first
             GetEvent after SetEventMode(1) carries the body's properties as
             PropValueChanged records (0xC189): the shutter counter (0xD1AC),
             the body number (0xD1AF) and the viewfinder output (0xD1B0).
  generic    a PTP camera with no vendor extension of its own.

Both keep a card: each --card FOLDER is one storage (0x00010001, 0x00020001,
...) holding that folder's tree, read with GetObjectHandles, GetObjectInfo,
GetObject and GetPartialObject; --without OP leaves an operation out (not
listed, answered OperationNotSupported), as simpler cameras do. A fault can
be asked for (--fault), struck at the first request of one operation
(--fault-op, GetPartialObject unless said):

  drop            the reply's data phase starts, half of it is sent (with no
                  data phase, nothing), and both connections close
  stall           nothing is sent from then on; requests are read and left
                  unanswered
  busy            every request of the operation is answered DeviceBusy
  overlong        GetPartialObject sends the rest of the file, whatever the
                  length asked for (a sloppy camera)
  refuse          the command connection is answered Init_Fail
  refuse-session  OpenSession is answered AccessDenied

The camera listens on a free port of 127.0.0.1 only, prints "port N" on its
first line, serves one connection after another and stops by itself after
--time-limit seconds. When a command connection ends it prints one JSON line:
the operations asked for (in hexadecimal), the bytes of photos sent in data
phases, and every byte it sent.
"""

import argparse
import datetime
import json
import os
import socket
import struct
import sys
import threading
import time

# PTP/IP packet types (CIPA DC-005).
INIT_COMMAND_REQUEST = 1
INIT_COMMAND_ACK = 2
INIT_EVENT_REQUEST = 3
INIT_EVENT_ACK = 4
INIT_FAIL = 5
CMD_REQUEST = 6
CMD_RESPONSE = 7
START_DATA = 9
DATA = 10
END_DATA = 12

# PTP operations (ISO 15740) and Canon's.
GET_DEVICE_INFO = 0x1001
OPEN_SESSION = 0x1002
CLOSE_SESSION = 0x1003
GET_STORAGE_IDS = 0x1004
GET_STORAGE_INFO = 0x1005
GET_OBJECT_HANDLES = 0x1007
GET_OBJECT_INFO = 0x1008
GET_OBJECT = 0x1009
GET_DEVICE_PROP_DESC = 0x1014
GET_PARTIAL_OBJECT = 0x101B
EOS_GET_STORAGE_IDS = 0x9101
EOS_GET_STORAGE_INFO = 0x9102
EOS_GET_DEVICE_INFO_EX = 0x9108
EOS_REMOTE_RELEASE = 0x910F
EOS_SET_REMOTE_MODE = 0x9114
EOS_SET_EVENT_MODE = 0x9115
EOS_GET_EVENT = 0x9116
EOS_KEEP_DEVICE_ON = 0x911D

# PTP response codes.
OK = 0x2001
GENERAL_ERROR = 0x2002
SESSION_NOT_OPEN = 0x2003
OPERATION_NOT_SUPPORTED = 0x2005
INVALID_STORAGE_ID = 0x2008
INVALID_OBJECT_HANDLE = 0x2009
DEVICE_PROP_NOT_SUPPORTED = 0x200A
ACCESS_DENIED = 0x200F
DEVICE_BUSY = 0x2019
INVALID_PARENT_OBJECT = 0x201A
SESSION_ALREADY_OPEN = 0x201E

FORMAT_UNDEFINED = 0x3000
FORMAT_ASSOCIATION = 0x3001
FORMAT_EXIF_JPEG = 0x3801
FORMAT_TIFF = 0x380D

BATTERY_LEVEL = 0x5001
UINT8 = 0x0002

EOS_PROP_VALUE_CHANGED = 0xC189
EOS_SHUTTER_COUNTER = 0xD1AC
EOS_SERIAL_NUMBER = 0xD1AF
EOS_EVF_OUTPUT_DEVICE = 0xD1B0

MAX_REQUEST = 1 << 16  # a longer packet from the computer is not a request
DATA_PIECE = 32 * 1024  # the payload of one Data packet
PHOTO_OPERATIONS = (GET_OBJECT, GET_PARTIAL_OBJECT)

print_lock = threading.Lock()


def say(line):
    with print_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def u64(v):
    return struct.pack("<Q", v)


def ptp_string(text):
    """A PTP string: the count of UCS-2 characters with the closing NUL, then them."""
    if not text:
        return b"\0"
    return bytes([len(text) + 1]) + (text + "\0").encode("utf-16-le")


def u16_array(values):
    return u32(len(values)) + b"".join(u16(v) for v in values)


def u32_array(values):
    return u32(len(values)) + b"".join(u32(v) for v in values)


def ptp_date(seconds):
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime("%Y%m%dT%H%M%S")


class PeerGone(Exception):
    pass


class Card:
    """The objects of one storage, from a folder's tree."""

    def __init__(self, storage_id, folder, first_handle):
        self.storage_id = storage_id
        self.objects = {}  # handle -> (path, name, parent handle, is folder)
        handle = first_handle
        pending = [(folder, 0)]
        while pending:
            path, parent = pending.pop(0)
            for name in sorted(os.listdir(path)):
                full = os.path.join(path, name)
                is_folder = os.path.isdir(full)
                self.objects[handle] = (full, name, parent, is_folder)
                if is_folder:
                    pending.append((full, handle))
                handle += 1
        self.next_handle = handle


class Camera:
    def __init__(self, options):
        self.options = options
        self.cards = []
        handle = 1
        for index, folder in enumerate(options.card):
            card = Card(((index + 1) << 16) | 1, folder, handle)
            self.cards.append(card)
            handle = card.next_handle

    def card_of(self, handle):
        for card in self.cards:
            if handle in card.objects:
                return card
        return None

    def operations(self):
        ops = [GET_DEVICE_INFO, OPEN_SESSION, CLOSE_SESSION, GET_STORAGE_IDS, GET_STORAGE_INFO,
               GET_OBJECT_HANDLES, GET_OBJECT_INFO, GET_OBJECT, GET_DEVICE_PROP_DESC, GET_PARTIAL_OBJECT]
        if self.options.body == "canon-eos":
            ops += [EOS_GET_STORAGE_IDS, EOS_GET_STORAGE_INFO, EOS_GET_DEVICE_INFO_EX, EOS_REMOTE_RELEASE,
                    EOS_SET_REMOTE_MODE, EOS_SET_EVENT_MODE, EOS_GET_EVENT, EOS_KEEP_DEVICE_ON]
        return [op for op in ops if op not in self.options.without]

    def device_info(self):
        o = self.options
        return (u16(100) + u32(6) + u16(100) + ptp_string("microsoft.com: 1.0") + u16(0)
                + u16_array(self.operations()) + u16_array([]) + u16_array([BATTERY_LEVEL])
                + u16_array([]) + u16_array([FORMAT_EXIF_JPEG])
                + ptp_string(o.make) + ptp_string(o.model) + ptp_string("1.0.0") + ptp_string(o.serial))

    def eos_device_info(self):
        return (u32(0) + u32_array([EOS_PROP_VALUE_CHANGED])
                + u32_array([EOS_SHUTTER_COUNTER, EOS_SERIAL_NUMBER, EOS_EVF_OUTPUT_DEVICE]) + u32_array([0]))

    def eos_properties(self):
        """The records of the first GetEvent after SetEventMode(1), without the closing one."""
        def record(prop, value):
            return u32(12 + len(value)) + u32(EOS_PROP_VALUE_CHANGED) + u32(prop) + value

        records = [record(EOS_EVF_OUTPUT_DEVICE, u32(1))]
        if self.options.body_number:
            records.append(record(EOS_SERIAL_NUMBER, self.options.body_number.encode("ascii") + b"\0"))
        if self.options.counter != "none":
            records.append(record(EOS_SHUTTER_COUNTER, u32(int(self.options.counter))))
        return b"".join(records)

    def storage_info(self, card):
        return (u16(4) + u16(3) + u16(0) + u64(32 << 30) + u64(16 << 30) + u32(0xFFFFFFFF)
                + ptp_string("SD") + ptp_string("CARD%d" % (card.storage_id >> 16)))

    def object_info(self, card, handle):
        path, name, parent, is_folder = card.objects[handle]
        status = os.stat(path)
        extension = os.path.splitext(name)[1].lower()
        if is_folder:
            fmt, size, association = FORMAT_ASSOCIATION, 0, 1
        else:
            fmt = {".jpg": FORMAT_EXIF_JPEG, ".jpeg": FORMAT_EXIF_JPEG, ".tif": FORMAT_TIFF}.get(
                extension, FORMAT_UNDEFINED)
            size, association = status.st_size, 0
        date = ptp_date(status.st_mtime)
        return (u32(card.storage_id) + u16(fmt) + u16(0) + u32(size) + u16(0) + u32(0) * 6 + u32(parent)
                + u16(association) + u32(0) + u32(0) + ptp_string(name) + ptp_string(date) + ptp_string(date)
                + ptp_string(""))

    def handles(self, storage, fmt, parent):
        """The handles GetObjectHandles answers, or a response code."""
        cards = self.cards if storage == 0xFFFFFFFF else [c for c in self.cards if c.storage_id == storage]
        if not cards and storage != 0xFFFFFFFF:
            return INVALID_STORAGE_ID
        if parent not in (0, 0xFFFFFFFF):
            card = self.card_of(parent)
            if card is None or not card.objects[parent][3]:
                return INVALID_PARENT_OBJECT
        found = []
        for card in cards:
            for handle, (path, name, owner, is_folder) in card.objects.items():
                if parent == 0xFFFFFFFF and owner != 0:
                    continue
                if parent not in (0, 0xFFFFFFFF) and owner != parent:
                    continue
                if fmt not in (0, 0xFFFFFFFF) and (FORMAT_ASSOCIATION if is_folder else fmt) != fmt:
                    continue
                found.append(handle)
        return found


class Connection:
    """One side of a TCP connection, counting what it sends."""

    def __init__(self, sock):
        self.sock = sock
        self.sent = 0

    def read_exactly(self, length):
        data = b""
        while len(data) < length:
            piece = self.sock.recv(length - len(data))
            if not piece:
                raise PeerGone()
            data += piece
        return data

    def read_packet(self):
        length, kind = struct.unpack("<II", self.read_exactly(8))
        if length < 8 or length > MAX_REQUEST:
            raise PeerGone()
        return kind, self.read_exactly(length - 8)

    def send_packet(self, kind, payload=b""):
        packet = u32(8 + len(payload)) + u32(kind) + payload
        try:
            self.sock.sendall(packet)
        except OSError:
            raise PeerGone()
        self.sent += len(packet)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class Sessions:
    """The command connections by number, for their event connections to find."""

    def __init__(self):
        self.lock = threading.Lock()
        self.count = 0
        self.events = {}  # connection number -> its event connection

    def new_number(self):
        with self.lock:
            self.count += 1
            return self.count


class CommandSession:
    def __init__(self, camera, sessions, connection):
        self.camera = camera
        self.options = camera.options
        self.sessions = sessions
        self.conn = connection
        self.number = sessions.new_number()
        self.operations = []
        self.photo_bytes = 0
        self.session_open = False
        self.eos_dump_due = False
        self.fault_struck = False
        self.dropping = False  # this reply is the one the connection breaks in

    def respond(self, code, transaction, params=()):
        if self.dropping:
            raise PeerGone()
        self.conn.send_packet(CMD_RESPONSE, u16(code) + u32(transaction) + b"".join(u32(p) for p in params))

    def send_data(self, transaction, payload, photo):
        if self.dropping:
            half = payload[:len(payload) // 2]
            self.conn.send_packet(START_DATA, u32(transaction) + u64(len(payload)))
            self.conn.send_packet(DATA, u32(transaction) + half)
            if photo:
                self.photo_bytes += len(half)
            raise PeerGone()
        self.conn.send_packet(START_DATA, u32(transaction) + u64(len(payload)))
        for start in range(0, max(len(payload), 1), DATA_PIECE):
            piece = payload[start:start + DATA_PIECE]
            last = start + DATA_PIECE >= len(payload)
            self.conn.send_packet(END_DATA if last else DATA, u32(transaction) + piece)
            if photo:
                self.photo_bytes += len(piece)

    def stall(self):
        while True:
            self.conn.read_packet()

    def read_host_data(self):
        """The data phase the computer sends (SetDevicePropValue and the like)."""
        while True:
            kind, _ = self.conn.read_packet()
            if kind == END_DATA:
                return

    def run(self):
        """Answers the Init_Command_Request already read, then every request."""
        if self.options.fault == "refuse":
            self.conn.send_packet(INIT_FAIL, u32(1))  # rejected initiator
            return
        guid = bytes(range(16))
        self.conn.send_packet(INIT_COMMAND_ACK, u32(self.number) + guid
                              + (self.options.model + "\0").encode("utf-16-le") + u32(0x00010000))
        while True:
            kind, payload = self.conn.read_packet()
            if kind != CMD_REQUEST or len(payload) < 10:
                continue
            phase, code, transaction = struct.unpack("<IHI", payload[:10])
            params = [struct.unpack("<I", payload[10 + 4 * i:14 + 4 * i])[0]
                      for i in range((len(payload) - 10) // 4)]
            params += [0] * (5 - len(params))
            if phase == 2:
                self.read_host_data()
            self.operations.append("0x%04X" % code)
            self.answer(code, transaction, params)

    def answer(self, code, transaction, params):
        camera = self.camera
        o = self.options
        if o.fault in ("drop", "stall", "busy") and code == o.fault_op and (o.fault == "busy" or not self.fault_struck):
            self.fault_struck = True
            if o.fault == "busy":
                return self.respond(DEVICE_BUSY, transaction)
            if o.fault == "stall":
                return self.stall()
            self.dropping = True
        if code not in camera.operations():
            return self.respond(OPERATION_NOT_SUPPORTED, transaction)
        if code == GET_DEVICE_INFO:
            self.send_data(transaction, camera.device_info(), False)
            return self.respond(OK, transaction)
        if code == OPEN_SESSION:
            if o.fault == "refuse-session":
                return self.respond(ACCESS_DENIED, transaction)
            if self.session_open:
                return self.respond(SESSION_ALREADY_OPEN, transaction, [params[0]])
            self.session_open = True
            return self.respond(OK, transaction)
        if not self.session_open:
            return self.respond(SESSION_NOT_OPEN, transaction)
        if code == CLOSE_SESSION:
            self.session_open = False
            return self.respond(OK, transaction)
        if code in (GET_STORAGE_IDS, EOS_GET_STORAGE_IDS):
            self.send_data(transaction, u32_array([c.storage_id for c in camera.cards]), False)
            return self.respond(OK, transaction)
        if code in (GET_STORAGE_INFO, EOS_GET_STORAGE_INFO):
            cards = [c for c in camera.cards if c.storage_id == params[0]]
            if not cards:
                return self.respond(INVALID_STORAGE_ID, transaction)
            self.send_data(transaction, camera.storage_info(cards[0]), False)
            return self.respond(OK, transaction)
        if code == GET_OBJECT_HANDLES:
            found = camera.handles(params[0], params[1], params[2])
            if isinstance(found, int):
                return self.respond(found, transaction)
            self.send_data(transaction, u32_array(found), False)
            return self.respond(OK, transaction)
        if code == GET_DEVICE_PROP_DESC:
            if params[0] != BATTERY_LEVEL:
                return self.respond(DEVICE_PROP_NOT_SUPPORTED, transaction)
            desc = u16(BATTERY_LEVEL) + u16(UINT8) + bytes([0, 100, 80, 1, 0, 100, 1])
            self.send_data(transaction, desc, False)
            return self.respond(OK, transaction)
        if code in (GET_OBJECT_INFO, GET_OBJECT, GET_PARTIAL_OBJECT):
            card = camera.card_of(params[0])
            if card is None:
                return self.respond(INVALID_OBJECT_HANDLE, transaction)
            if code == GET_OBJECT_INFO:
                self.send_data(transaction, camera.object_info(card, params[0]), False)
                return self.respond(OK, transaction)
            path, _, _, is_folder = card.objects[params[0]]
            if is_folder:
                return self.respond(INVALID_OBJECT_HANDLE, transaction)
            with open(path, "rb") as photo:
                if code == GET_PARTIAL_OBJECT:
                    photo.seek(params[1])
                    payload = photo.read() if o.fault == "overlong" else photo.read(params[2])
                else:
                    payload = photo.read()
            self.send_data(transaction, payload, True)
            return self.respond(OK, transaction, [len(payload)] if code == GET_PARTIAL_OBJECT else [])
        if code == EOS_SET_EVENT_MODE:
            self.eos_dump_due = params[0] == 1
            return self.respond(OK, transaction)
        if code == EOS_GET_EVENT:
            records = camera.eos_properties() if self.eos_dump_due else b""
            self.eos_dump_due = False
            self.send_data(transaction, records + u32(8) + u32(0), False)
            return self.respond(OK, transaction)
        if code == EOS_GET_DEVICE_INFO_EX:
            self.send_data(transaction, camera.eos_device_info(), False)
            return self.respond(OK, transaction)
        return self.respond(OK, transaction)  # the EOS modes, KeepDeviceOn, RemoteRelease


def serve_connection(camera, sessions, sock):
    conn = Connection(sock)
    try:
        kind, payload = conn.read_packet()
    except (PeerGone, OSError):
        conn.close()
        return
    if kind == INIT_EVENT_REQUEST:
        number = struct.unpack("<I", payload[:4])[0] if len(payload) >= 4 else 0
        with sessions.lock:
            sessions.events[number] = conn
        try:
            conn.send_packet(INIT_EVENT_ACK)
            while True:
                conn.read_packet()
        except (PeerGone, OSError):
            pass
        conn.close()
        return
    if kind != INIT_COMMAND_REQUEST:
        conn.close()
        return
    session = CommandSession(camera, sessions, conn)
    try:
        session.run()
    except (PeerGone, OSError):
        pass
    conn.close()
    with sessions.lock:
        events = sessions.events.pop(session.number, None)
    if events is not None:
        events.close()
    say(json.dumps({"session": session.number, "operations": session.operations,
                    "photo_bytes": session.photo_bytes, "sent_bytes": conn.sent}))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--body", choices=("canon-eos", "generic"), default="generic")
    parser.add_argument("--make")
    parser.add_argument("--model")
    parser.add_argument("--serial", default="4ff1a05e8014efd")
    parser.add_argument("--body-number", default="022031003494", help="Canon EOS: the body number (0xD1AF)")
    parser.add_argument("--counter", default="52754", help="Canon EOS: the shutter counter (0xD1AC), or none")
    parser.add_argument("--card", action="append", default=[], help="a folder whose tree is one storage")
    parser.add_argument("--fault", choices=("drop", "stall", "busy", "overlong", "refuse", "refuse-session"))
    parser.add_argument("--fault-op", type=lambda text: int(text, 0), default=GET_PARTIAL_OBJECT)
    parser.add_argument("--without", type=lambda text: int(text, 0), action="append", default=[],
                        help="an operation the camera lacks: not listed, answered OperationNotSupported")
    parser.add_argument("--time-limit", type=float, default=60)
    options = parser.parse_args()
    if options.make is None:
        options.make = "Canon Inc." if options.body == "canon-eos" else "PTP Camera Co."
    if options.model is None:
        options.model = "Canon EOS 5D Mark III" if options.body == "canon-eos" else "PTP Camera"
    if options.body != "canon-eos":
        options.body_number = ""
        options.counter = "none"

    camera = Camera(options)
    sessions = Sessions()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(0.2)
    say("port %d" % listener.getsockname()[1])
    deadline = time.monotonic() + options.time_limit
    while time.monotonic() < deadline:
        try:
            sock, _ = listener.accept()
        except socket.timeout:
            continue
        sock.settimeout(None)
        # Each packet leaves at once: a reply's packets would otherwise wait on the computer's delayed ACKs.
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=serve_connection, args=(camera, sessions, sock), daemon=True).start()
    say(json.dumps({"stopped": "time limit"}))
    os._exit(0)


if __name__ == "__main__":
    main()
