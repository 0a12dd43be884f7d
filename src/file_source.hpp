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
// the last character consumed.
class file_source {
public:
    explicit file_source(std::FILE* file) noexcept : file_(file) { read_bytes_as_they_are(file_); }
    ~file_source() { give_back_read_ahead(file_); }
    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;

    int get() noexcept { return get_unlocked(file_); }
    void unget(int character) noexcept { std::ungetc(character, file_); }

private:
    static void read_bytes_as_they_are(std::FILE* file) noexcept;
    static void give_back_read_ahead(std::FILE* file) noexcept;
    static int get_unlocked(std::FILE* file) noexcept;

    std::FILE* file_;
};

#if defined(_WIN32)

// A text-mode stream counts its position wrongly in a file whose lines end
// in LF alone. Carriage returns are white space to the reader anyway, and a
// Ctrl-Z still ends the reading.
inline void file_source::read_bytes_as_they_are(std::FILE* file) noexcept {
    _setmode(_fileno(file), _O_BINARY);
}
// The Windows runtime leaves the file where its last read-ahead ended.
inline void file_source::give_back_read_ahead(std::FILE* file) noexcept {
    std::fseek(file, 0, SEEK_CUR);
}
inline int file_source::get_unlocked(std::FILE* file) noexcept { return _getc_nolock(file); }

#else

inline void file_source::read_bytes_as_they_are(std::FILE* /*file*/) noexcept {}
// A POSIX runtime gives a seekable file the stream's read-ahead back at exit.
inline void file_source::give_back_read_ahead(std::FILE* /*file*/) noexcept {}
inline int file_source::get_unlocked(std::FILE* file) noexcept { return getc_unlocked(file); }

#endif

#endif
