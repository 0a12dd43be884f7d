/* SPDX-License-Identifier: MIT */
/* The program linked with musl makes its relocations read-only once they
 * are made, as glibc's start-up of a static program does and musl's does
 * not: its program headers mark them so (PT_GNU_RELRO, -z relro -z now),
 * and here, before main, that mark is applied. By then musl's start-up has
 * relocated the program, all at once (-z now); nothing writes there after.
 * Its pages are glibc's: from the page of its first byte up to the page
 * boundary at or below its end, up to which the linker pads it. A failure
 * leaves the program as musl's start-up left it. */
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

/* The program's own ELF header, where the linker put it: its first byte.
 * The name is the linker's. */
/* NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
extern const ElfW(Ehdr) __ehdr_start;

__attribute__((constructor)) static void make_relocations_read_only(void) {
    const unsigned char* const image = (const unsigned char*)&__ehdr_start;
    const ElfW(Phdr)* const headers = (const ElfW(Phdr)*)(image + __ehdr_start.e_phoff);
    /* Where the program is, less where it was linked to be: the address
     * that the segment holding its header was linked at. */
    uintptr_t linked_at = 0;
    for (size_t i = 0; i < __ehdr_start.e_phnum; ++i) {
        if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
            linked_at = headers[i].p_vaddr;
        }
    }
    const uintptr_t at = (uintptr_t)image;
    const uintptr_t base = at - linked_at;
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    for (size_t i = 0; i < __ehdr_start.e_phnum; ++i) {
        if (headers[i].p_type != PT_GNU_RELRO) {
            continue;
        }
        const uintptr_t start = (base + headers[i].p_vaddr) & ~(page - 1);
        const uintptr_t end = (base + headers[i].p_vaddr + headers[i].p_memsz) & ~(page - 1);
        if (end > start) {
            /* As an offset from the program's first byte, within its image. */
            mprotect((void*)(image + (ptrdiff_t)(start - at)), end - start, PROT_READ);
        }
    }
}
