// CFile: a file opened through the Windows API, closed by its destructor; it
// moves to a new owner and never copies. Only what the examination needs:
// read-only, exclusive opens of disk files.
#pragma once

#include "base/handles_win32.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,  // read access, no sharing with any other opener
    };

    // Opens an existing disk file for reading, unshared, with an inheritable
    // handle. FALSE when the path or its full form is MAX_PATH bytes or
    // longer, when the volume of a drive-letter path cannot be queried, when
    // the system refuses the open, and for anything that is not a disk file
    // (devices, pipes, directories). `openFlags` must be modeRead.
    BOOL Open(LPCSTR fileName, UINT openFlags);
    void Close();

    // The file's length; 0 when it cannot be had.
    ULONGLONG GetLength() const;

    bool IsOpen() const { return static_cast<bool>(m_file); }
    HANDLE GetHandle() const { return m_file.get(); }

private:
    FileHandle m_file;
};
