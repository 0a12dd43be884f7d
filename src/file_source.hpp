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
// It holds the stream's lock throughout and reads without taking it again
// for every character: the locking getc costs more than the rest of the
// reading. When it is done, what the stream has read ahead goes back to the
// file, where the file can seek, so that whoever reads the file next starts
// right after the last character consumed; not every runtime does that at
// exit.
class file_source {
public:
    explicit file_source(std::FILE* file) noexcept : file_(file) {
#if defined(_WIN32)
        // Bytes as they are: a text-mode stream counts its position wrongly
        // in a file whose lines end in LF alone. Carriage returns are white
        // space to the reader anyway, and a Ctrl-Z still ends the reading.
        _setmode(_fileno(file_), _O_BINARY);
#endif
        lock(file_);
    }

    ~file_source() {
        unlock(file_);
        std::fseek(file_, 0, SEEK_CUR);
    }

    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;

    int get() noexcept { return get_unlocked(file_); }
    void unget(int character) noexcept { std::ungetc(character, file_); }

private:
#if defined(_WIN32)
    static void lock(std::FILE* file) noexcept { _lock_file(file); }
    static void unlock(std::FILE* file) noexcept { _unlock_file(file); }
    static int get_unlocked(std::FILE* file) noexcept { return _getc_nolock(file); }
#else
    static void lock(std::FILE* file) noexcept { flockfile(file); }
    static void unlock(std::FILE* file) noexcept { funlockfile(file); }
    static int get_unlocked(std::FILE* file) noexcept { return getc_unlocked(file); }
#endif

    std::FILE* file_;
};

#endif
