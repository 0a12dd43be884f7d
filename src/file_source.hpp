#ifndef EXTREMES_FILE_SOURCE_HPP
#define EXTREMES_FILE_SOURCE_HPP

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

// A character source over a C stream for read_numbers, for the time of one
// reading.
//
// It reads without the stream's lock, as small Unix utilities do: the
// program has one thread, and the locking getc costs more than the rest of
// the reading.
//
// When it is done, whoever reads the same file next must start right after
// the last character consumed. A POSIX runtime gives a seekable file the
// stream's read-ahead back at exit; the Windows one does not, so there the
// source does it itself.
class file_source {
public:
    explicit file_source(std::FILE* file) noexcept;
    ~file_source();
    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;

    int get() noexcept;
    void unget(int character) noexcept { std::ungetc(character, file_); }

private:
    std::FILE* file_;
};

#if defined(_WIN32)

// Bytes as they are: a text-mode stream counts its position wrongly in a
// file whose lines end in LF alone. Carriage returns are white space to the
// reader anyway, and a Ctrl-Z still ends the reading.
inline file_source::file_source(std::FILE* file) noexcept : file_(file) {
    _setmode(_fileno(file_), _O_BINARY);
}
inline file_source::~file_source() { std::fseek(file_, 0, SEEK_CUR); }
inline int file_source::get() noexcept { return _getc_nolock(file_); }

#else

inline file_source::file_source(std::FILE* file) noexcept : file_(file) {}
inline file_source::~file_source() = default;
inline int file_source::get() noexcept { return getc_unlocked(file_); }

#endif

#endif
