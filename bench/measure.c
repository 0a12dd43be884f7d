/* Runs a program once with a file as its standard input and its standard
 * output on /dev/null, and prints its cpu time and peak resident memory:
 *
 *     measure INPUT PROGRAM [ARGUMENT...]
 *     => user-microseconds system-microseconds peak-kibibytes exit-status
 *
 * Linked statically and kept small: the peak that the kernel reports for a
 * child includes the parent's own at the fork. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: measure INPUT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, argv[1], O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    if (posix_spawn(&child, argv[2], &files, NULL, argv + 2, environ) != 0) {
        perror(argv[2]);
        return 2;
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
