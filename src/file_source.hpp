#ifndef EXTREMES_FILE_SOURCE_HPP
#define EXTREMES_FILE_SOURCE_HPP

#include <cstdio>

// A character source over a C stream for read_numbers. It holds the stream's
// lock for its whole life and reads without taking it again for every
// character: the locking getc costs more than the rest of the reading.
class file_source {
public:
    explicit file_source(std::FILE* file) noexcept : file_(file) { lock(file_); }
    ~file_source() { unlock(file_); }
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
