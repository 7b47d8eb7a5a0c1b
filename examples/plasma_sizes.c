/* Checks the tables compiled in from plasma_tables.h: their sizes, and that they hold the
   bytes of the data file they were made from (its path is the first argument). */
#include <stdio.h>

#include "plasma_tables.h"

enum { movement_bytes = 40000, palette_bytes = 3072, random_bytes = 65536 };

static int check_size(const char *table, size_t size, size_t expected) {
    printf("%-8s %6zu bytes", table, size);
    if (size != expected) {
        printf(", expected %zu\n", expected);
        return 1;
    }
    printf("\n");
    return 0;
}

/* The next word of the file, low byte first; -1 at its end. */
static long next_word(FILE *fp) {
    const int low = getc(fp), high = getc(fp);
    if (low == EOF || high == EOF) return -1;
    return (long)low | (long)high << 8;
}

/* Whether the file holds, word for word and byte for byte, what the header holds. */
static int same_as_file(const char *path) {
    FILE *fp = fopen(path, "rb");
    int k, c, same = fp != NULL;
    for (k = 0; same && k < yuxsplasm_movement_len; k++)
        same = next_word(fp) == (uint16_t)yuxsplasm_movement[k][0] &&
               next_word(fp) == (uint16_t)yuxsplasm_movement[k][1];
    for (k = 0; same && k < yuxsplasm_palette_len; k++)
        for (c = 0; same && c < 3; c++) same = getc(fp) == yuxsplasm_palette[k][c];
    for (k = 0; same && k < yuxsplasm_random_len; k++)
        same = next_word(fp) == yuxsplasm_random[k];
    same = same && getc(fp) == EOF;
    if (fp) fclose(fp);
    return same;
}

int main(int argc, char **argv) {
    int failed = check_size("movement", sizeof yuxsplasm_movement, movement_bytes) +
                 check_size("palette", sizeof yuxsplasm_palette, palette_bytes) +
                 check_size("random", sizeof yuxsplasm_random, random_bytes);
    if (argc > 1) {
        const int same = same_as_file(argv[1]);
        printf("%s: %s\n", argv[1], same ? "the same values" : "other values");
        failed += !same;
    }
    printf("first random values: %u %u %u\n", (unsigned)yuxsplasm_random[0],
           (unsigned)yuxsplasm_random[1], (unsigned)yuxsplasm_random[2]);
    return failed ? 1 : 0;
}
