// The page's interface to the core: plain C functions over the wasm heap,
// one handle per file being read. The core decides what is read (the
// structured reading's passes and bounds, StructureReader; the byte rule's
// pieces and their carry, PieceSearch), which reading answers
// (AnsweringReading) and how the answer is written (output/). JavaScript
// brings the bytes asked for and shows what comes back:
//
//     file = pq_open(size, sliceBytes)
//     while (pq_next(file))   read the file's bytes [pq_offset, + pq_length)
//                             into pq_space (which holds pq_peak bytes at
//                             most meanwhile), then pq_gave(all of them?)
//     pq_out_of_memory(file): not read for want of memory, so try again alone
//     pq_json(file, path), pq_csv(file, path), pq_summary_add(file, path)
//     (and pq_format_not_read(file), pq_original_file(file): the line for
//     a person's words beside the JSON line's codes)
//     pq_close(file)
//
// Sizes and offsets cross as double, exact up to 2^53, so files above 4 GiB
// need no 64-bit integers on the JavaScript side. Texts returned are valid
// until the next call that returns text.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "examine/examination/count_method.h"
#include "examine/examination/examination.h"
#include "examine/rule/count_entry.h"
#include "examine/rule/piece_search.h"
#include "examine/structure/structure_reader.h"
#include "examine/summary/summary.h"
#include "output/escape.h"
#include "output/output.h"

namespace {

// The page's own status for a file it could not read to its end (a range
// it asked for was not given, no memory for it), where the command line
// would say "no-count": no answer is better than a wrong one.
constexpr const char* kNotReadStatus = "error";

// The largest piece the page may have the rule read at once.
constexpr double kMaxSlice = 1 << 30;

// One file being read: its structure first, then, where the structure does
// not answer, the byte rule over the whole file in pieces.
struct FileReading {
    FileReading(std::uint64_t size, std::size_t slice) : fileSize(size), sliceBytes(slice), structure(size, false) {
        examination.method = FirstReading(CountMethod::kBest);
    }

    std::uint64_t fileSize;
    std::size_t sliceBytes;  // the most the rule reads at a time
    StructureReader structure;
    std::unique_ptr<PieceSearch> rule;  // once the structure has said the rule answers
    std::uint64_t ruleAt = 0;           // where the rule's next piece begins
    std::size_t ruleAsked = 0;          // the bytes of the piece asked for and not yet given
    Examination examination;            // the answer, once done
    bool done = false;
    bool notRead = false;      // done without its bytes: kNotReadStatus
    bool outOfMemory = false;  // not read for want of memory
};

SummaryBuilder summary;
std::string text;

// The reading that answers is done: the structure's, or the rule's with
// `ruleCount` (the structure's reading says why the rule found none).
void Answer(FileReading* file, std::optional<std::uint32_t> ruleCount) {
    const std::optional<StructuredReading>& structure = file->structure.result();
    TakeAnswer(&file->examination, file->examination.method, structure ? &*structure : nullptr, ruleCount);
    file->done = true;
    file->rule.reset();
}

// Ends the reading with `status` and nothing found, in the reading it was at.
void EndWith(FileReading* file, ExamineStatus status, bool notRead) {
    file->examination = NothingRead(status, file->examination.method);
    file->notRead = notRead;
    file->done = true;
    file->rule.reset();
}

// Ends the reading with no answer: the page says so rather than "no count".
void NotRead(FileReading* file) { EndWith(file, ExamineStatus::kNoCount, true); }

// The structure is read: it answers, or the rule is started.
void AfterStructure(FileReading* file) {
    const std::optional<StructuredReading>& found = file->structure.result();
    if (!found) return NotRead(file);
    Examination& examination = file->examination;
    examination.camera = found->camera;
    examination.method = AnsweringReading(CountMethod::kBest, true, found->knownContainer);
    if (examination.method != CountMethod::kRule) return Answer(file, std::nullopt);
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(file->sliceBytes, file->fileSize));
    file->rule.reset(new (std::nothrow) PieceSearch(piece, kCountEntryPattern, kCountEntryPatternLength));
    if (!file->rule || file->rule->pieceBytes() == 0) {
        file->outOfMemory = true;
        NotRead(file);
    }
}

const Examination& ExaminationOf(const FileReading* file) {
    static const Examination notOpened = NothingRead(ExamineStatus::kNoCount, CountMethod::kBest);
    return file != nullptr && file->done ? file->examination : notOpened;
}

// The status the page shows: the examination's, or its own for a file not
// read to its end (also one with no handle, or not finished).
const char* StatusOf(const FileReading* file) {
    return file != nullptr && file->done && !file->notRead ? StatusName(file->examination.status) : kNotReadStatus;
}

}  // namespace

extern "C" {

// Starts reading a file of `size` bytes whose byte rule reads pieces of
// `sliceBytes` (1 to 1 GiB); null when there is no memory (pq_json and
// pq_csv then write the file as not read).
EMSCRIPTEN_KEEPALIVE FileReading* pq_open(double size, double sliceBytes) {
    if (!(size >= 0) || !(sliceBytes >= 1) || sliceBytes > kMaxSlice) return nullptr;
    auto* file = new (std::nothrow) FileReading(static_cast<std::uint64_t>(size), static_cast<std::size_t>(sliceBytes));
    if (file != nullptr && file->fileSize == 0) {  // nothing to read, as the command line says of it
        file->examination = NothingRead(ExamineStatus::kEmpty, CountMethod::kBest);
        file->done = true;
    }
    return file;
}

EMSCRIPTEN_KEEPALIVE void pq_close(FileReading* file) { delete file; }

// 1 when the reading needs the file's bytes [pq_offset, + pq_length) first,
// 0 when it is over and pq_json has the answer.
EMSCRIPTEN_KEEPALIVE int pq_next(FileReading* file) {
    if (file->done) return 0;
    if (!file->rule) {
        if (file->structure.Next() == StructureReader::Ask::kBytes) return 1;
        AfterStructure(file);  // never kWholeFile: the page maps nothing
        if (file->done) return 0;
    }
    if (file->ruleAt >= file->fileSize) {
        Answer(file, std::nullopt);
        return 0;
    }
    const std::uint64_t left = file->fileSize - file->ruleAt;
    file->ruleAsked = static_cast<std::size_t>(std::min<std::uint64_t>(file->rule->pieceBytes(), left));
    return 1;
}

EMSCRIPTEN_KEEPALIVE double pq_offset(const FileReading* file) {
    return static_cast<double>(file->rule ? file->ruleAt : file->structure.offset());
}

EMSCRIPTEN_KEEPALIVE double pq_length(const FileReading* file) {
    return static_cast<double>(file->rule ? file->ruleAsked : file->structure.length());
}

// Where the bytes asked for go; null when there is no memory for them (the
// reading is then over, not read).
EMSCRIPTEN_KEEPALIVE unsigned char* pq_space(FileReading* file) {
    if (file->done) return nullptr;
    unsigned char* const space = file->rule ? file->rule->Space() : file->structure.Space();
    if (space == nullptr) file->outOfMemory = true;
    return space;
}

// The most bytes the reading holds while it takes the bytes asked for (call
// after pq_next, before pq_space), so that the page can keep the sum over
// the readings in flight within the heap.
EMSCRIPTEN_KEEPALIVE double pq_peak(const FileReading* file) {
    if (file->done) return 0;
    return static_cast<double>(file->rule ? file->rule->heldBytes() : file->structure.peakHeld());
}

// 1 when the reading is over without its answer for want of memory (also
// for no handle): read with fewer others at once, it may have it.
EMSCRIPTEN_KEEPALIVE int pq_out_of_memory(const FileReading* file) { return file == nullptr || file->outOfMemory; }

// The bytes asked for are in pq_space (`complete`), or they could not all
// be had (0): the reading is then over, not read.
EMSCRIPTEN_KEEPALIVE void pq_gave(FileReading* file, int complete) {
    if (file->done) return;
    if (!file->rule) return file->structure.Gave(complete != 0);
    if (complete == 0) return NotRead(file);
    const std::size_t given = file->ruleAsked;
    file->ruleAsked = 0;
    if (const std::optional<std::uint32_t> count = file->rule->Search(given)) return Answer(file, count);
    file->ruleAt += given;
}

// The file can no longer be read (gone, or its permission taken away since
// it was picked): it is reported as one that cannot be opened.
EMSCRIPTEN_KEEPALIVE void pq_cannot_read(FileReading* file) { EndWith(file, ExamineStatus::kCannotOpen, false); }

// The file as the command line's --json line, for `path` (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* pq_json(const FileReading* file, const char* path) {
    text.clear();
    AppendJsonLine(&text, path, StatusOf(file), ExaminationOf(file));
    return text.c_str();
}

// The file as a line of the command line's --csv, and that CSV's header.
EMSCRIPTEN_KEEPALIVE const char* pq_csv(const FileReading* file, const char* path) {
    text.clear();
    AppendCsvLine(&text, path, StatusOf(file), ExaminationOf(file));
    return text.c_str();
}

// A name (UTF-8) as the page shows it, as the command line writes names for a
// person: nothing in it hidden, turned around or taken for a line break.
EMSCRIPTEN_KEEPALIVE const char* pq_display(const char* name) {
    text = EscapedForDisplay(name == nullptr ? "" : name);
    return text.c_str();
}

// What the line for a person says beside the JSON line's codes: the format
// a file of no_count "format-not-read" is ("a Canon CRW raw file"), and the
// raw file a DNG of caveat "dng-copy" was made from; "" where none.
EMSCRIPTEN_KEEPALIVE const char* pq_format_not_read(const FileReading* file) {
    const char* format = ExaminationOf(file).formatNotRead;
    text = format != nullptr ? format : "";
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pq_original_file(const FileReading* file) {
    text = ExaminationOf(file).originalFile;
    return text.c_str();
}

// The camera as the command line names it for a person ("make model", the
// model alone where it names the make), escaped as a name is (pq_display).
EMSCRIPTEN_KEEPALIVE const char* pq_camera_name(const char* make, const char* model) {
    text = EscapedForDisplay(CameraName(make == nullptr ? "" : make, model == nullptr ? "" : model));
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pq_csv_header() {
    text.clear();
    AppendCsvHeader(&text);
    return text.c_str();
}

// ---- the summary per camera body, over the files added since it was cleared

EMSCRIPTEN_KEEPALIVE void pq_summary_clear() { summary = SummaryBuilder(); }

// Adds a file that was opened and read, with or without a count, as the
// command line sums them, named `path` (UTF-8) in the summary's flags; other
// files are left out.
EMSCRIPTEN_KEEPALIVE void pq_summary_add(const FileReading* file, const char* path) {
    if (file == nullptr || path == nullptr || !file->done || file->notRead) return;
    AddToSummary(&summary, path, file->examination);
}

// One JSON line per body, as the command line's --summary --json writes them.
EMSCRIPTEN_KEEPALIVE const char* pq_summary_json() {
    text.clear();
    AppendSummaryJson(&text, summary.Bodies());
    return text.c_str();
}

// The summary as the command line's --summary --csv writes it, header first.
EMSCRIPTEN_KEEPALIVE const char* pq_summary_csv() {
    text.clear();
    AppendSummaryCsv(&text, summary.Bodies());
    return text.c_str();
}

}  // extern "C"
