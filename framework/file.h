// CFile: a file opened through the Windows API, closed by its destructor.
// Only what the examination needs: read-only, exclusive opens of disk files.
#pragma once

#include <windows.h>

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,  // read access, no sharing with any other opener
    };

    CFile() = default;
    ~CFile();
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens an existing disk file for reading, unshared, with an inheritable
    // handle. FALSE when the path or its full form is MAX_PATH bytes or
    // longer, when the volume of a drive-letter path cannot be queried, when
    // the system refuses the open, and for anything that is not a disk file
    // (devices, pipes, directories). `openFlags` must be modeRead.
    BOOL Open(LPCSTR fileName, UINT openFlags);
    void Close();

    // The file's length; 0 when it cannot be had.
    ULONGLONG GetLength() const;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    HANDLE GetHandle() const { return m_hFile; }
    // Gives up the handle to the caller, who closes it.
    HANDLE Detach();

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};
