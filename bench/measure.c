/* SPDX-License-Identifier: MIT */
/* Runs a program once with a file as its standard input, or with a pipe that
 * this launcher fills from the file, its standard output on /dev/null, and
 * prints its cpu time and peak resident memory:
 *
 *     measure [--pipe] INPUT PROGRAM [ARGUMENT...]
 *     => user-microseconds system-microseconds peak-kibibytes exit-status
 *
 * Only the program's own time is counted, not the writing into the pipe.
 * Linked statically and kept small: the peak that the kernel reports for a
 * child includes the parent's own at the fork. */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/* Copies the file into the pipe until the file ends or the reader goes. */
static void fill(const char* path, int pipe_end) {
    static char block[64 * 1024];
    const int file = open(path, O_RDONLY);
    ssize_t got = 0;
    while (file >= 0 && (got = read(file, block, sizeof block)) > 0) {
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = write(pipe_end, block + done, (size_t)(got - done));
            if (written <= 0) {
                close(file);
                return;
            }
            done += written;
        }
    }
    if (file >= 0) {
        close(file);
    }
}

int main(int argc, char** argv) {
    const int through_pipe = argc > 1 && strcmp(argv[1], "--pipe") == 0;
    argv += through_pipe;
    argc -= through_pipe;
    if (argc < 3) {
        fputs("usage: measure [--pipe] INPUT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    int ends[2] = {-1, -1};
    if (through_pipe) {
        if (pipe(ends) != 0) {
            perror("pipe");
            return 2;
        }
        posix_spawn_file_actions_adddup2(&files, ends[0], 0);
        posix_spawn_file_actions_addclose(&files, ends[0]);
        posix_spawn_file_actions_addclose(&files, ends[1]);
    } else {
        posix_spawn_file_actions_addopen(&files, 0, argv[1], O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    if (posix_spawn(&child, argv[2], &files, NULL, argv + 2, environ) != 0) {
        perror(argv[2]);
        return 2;
    }
    if (through_pipe) {
        close(ends[0]);
        fill(argv[1], ends[1]);
        close(ends[1]);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) {
        perror("wait4");
        return 2;
    }
    printf("%ld %ld %ld %d\n",
           (long)usage.ru_utime.tv_sec * 1000000L + (long)usage.ru_utime.tv_usec,
           (long)usage.ru_stime.tv_sec * 1000000L + (long)usage.ru_stime.tv_usec, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
