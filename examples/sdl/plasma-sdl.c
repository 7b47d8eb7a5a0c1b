/* plasma-sdl: the plasma of YUXSPLASM.DAT in a window, in C99 with SDL2.

     plasma-sdl [FILE]                      plays it at 70 frames a second; Esc or closing quits
     plasma-sdl --frame N OUT.ppm [FILE]    draws frame N (0 to 9999), reads back what the
                                            renderer shows and writes it as a PPM picture

   FILE is YUXSPLASM.DAT in the current folder unless named. Build it with the examples'
   CMake, or alone: cc -std=c99 -O2 plasma-sdl.c $(sdl2-config --cflags --libs) */
#include <SDL.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The data file: 10000 movement records (lead, offset: signed words, low byte first), then
   1024 palette entries (red, green, blue: one byte each, 0 to 62), then 32768 random words,
   which this effect does not use. */
enum {
    records = 10000,
    entries = 1024,
    palette_at = 4 * records,
    file_size = palette_at + 3 * entries + 2 * 32768, /* 108608 */
    width = 320,                                      /* the screen: VGA's mode 13h */
    height = 200,
    layer_rows = 300, /* room for a window of the screen's size at any row and column */
    layer_columns = 640,
    window = 255,          /* the colours a frame uses: the sums 0 + 0 to 127 + 127 of two layers */
    frames_per_second = 70 /* mode 13h's refresh */
};

static uint8_t data[file_size];
static uint8_t rings[layer_rows][layer_columns], ovals[layer_rows][layer_columns];
static uint32_t screen[height][width]; /* ARGB, what the texture takes */

/* Reads the whole file; one line on standard error when it is missing or not a data file. */
static int load(const char *path) {
    FILE *fp = fopen(path, "rb");
    size_t got;
    int more;
    if (!fp) {
        fprintf(stderr, "plasma-sdl: %s: %s\n", path, strerror(errno));
        return 0;
    }
    got = fread(data, 1, sizeof data, fp);
    more = getc(fp) != EOF;
    fclose(fp);
    if (got == sizeof data && !more) return 1;
    if (more)
        fprintf(stderr, "plasma-sdl: %s: more than %d bytes", path, (int)file_size);
    else
        fprintf(stderr, "plasma-sdl: %s: %lu bytes", path, (unsigned long)got);
    fprintf(stderr, ", but a data file is exactly %d bytes\n", (int)file_size);
    return 0;
}

/* A word of the file, low byte first, as a signed value. */
static long word_at(long at) {
    const long w = data[at] | (long)data[at + 1] << 8;
    return w < 32768 ? w : w - 65536;
}

/* Folds t into 0..127 and back, so that a distance becomes a wave: 0 up to 127, down to 0. */
static int fold(int t) {
    t %= 256;
    return t < 128 ? t : 255 - t;
}

/* The largest whole s with s * s <= v: whole numbers, so every machine draws the same. */
static int isqrt(int v) {
    int s = 0, bit;
    for (bit = 1 << 10; bit > 0; bit >>= 1)
        if ((s + bit) * (s + bit) <= v) s += bit;
    return s;
}

/* The two patterns the screen slides over, computed once: rings about row 150, column 220,
   and ovals twice as wide as they are tall about row 100, column 160. */
static void make_layers(void) {
    int row, column;
    for (row = 0; row < layer_rows; row++)
        for (column = 0; column < layer_columns; column++) {
            const int dx = column - 220, dy = row - 150, ex = column - 160, ey = row - 100;
            rings[row][column] = (uint8_t)fold(isqrt(dx * dx + dy * dy));
            ovals[row][column] = (uint8_t)fold(isqrt(ex * ex + 4 * ey * ey));
        }
}

/* A point is a grid offset g = row * 320 + column, the way mode 13h addresses the pixel at
   (column, row): the row is g / 320 and the column g % 320. The screen's window starts on
   that cell of the layer. A record's rows are 1 to 99 and its columns 1 to 119, so the window
   fits; a damaged record's may be anything, so the division rounds down, the row is taken
   modulo 100, and the window still fits. The window's first cell: */
static long window_start(long g) {
    long row = g / width, column = g % width;
    if (column < 0) {
        row -= 1;
        column += width;
    }
    row = (row % 100 + 100) % 100;
    return row * layer_columns + column;
}

/* The file's colours have six bits, 0 to 63, as VGA's DAC takes them. A texture takes eight:
   v << 2 | v >> 4 stretches 0..63 over 0..255 (63 becomes 255, 62 becomes 251); a damaged
   value above 63 shows as 255. */
static uint32_t eight_bit(int v) { return v > 63 ? 255u : (uint32_t)(v << 2 | v >> 4); }

/* Frame n: record n places the rings' window (lead) and the ovals' (lead + offset); the sum
   of the two layers under a pixel picks one of the frame's 255 colours. Those are palette
   entries n to n + 254: the window slides one entry a frame, so the colours flow through the
   pattern while the points move it, and wrap around after entry 1023. */
static void draw_frame(long n) {
    const long lead = word_at(4 * n), offset = word_at(4 * n + 2);
    const uint8_t *first = &rings[0][0] + window_start(lead);
    const uint8_t *second = &ovals[0][0] + window_start(lead + offset);
    uint32_t colours[window];
    int s, x, y;
    for (s = 0; s < window; s++) {
        const uint8_t *e = &data[palette_at + 3 * ((n + s) % entries)];
        colours[s] = 0xFF000000u | eight_bit(e[0]) << 16 | eight_bit(e[1]) << 8 | eight_bit(e[2]);
    }
    for (y = 0; y < height; y++, first += layer_columns, second += layer_columns)
        for (x = 0; x < width; x++) screen[y][x] = colours[first[x] + second[x]];
}

/* The screen through the renderer: into the texture, then scaled onto the window. */
static void render(SDL_Renderer *renderer, SDL_Texture *texture) {
    SDL_UpdateTexture(texture, NULL, screen, sizeof screen[0]);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, NULL, NULL);
}

/* What the renderer holds, read back as 8-bit RGB and written as a binary PPM. */
static int write_ppm(SDL_Renderer *renderer, const char *path) {
    static uint8_t rgb[height][3 * width];
    FILE *fp;
    int failed;
    if (SDL_RenderReadPixels(renderer, NULL, SDL_PIXELFORMAT_RGB24, rgb, sizeof rgb[0]) != 0) {
        fprintf(stderr, "plasma-sdl: reading the frame back: %s\n", SDL_GetError());
        return 0;
    }
    fp = fopen(path, "wb");
    if (!fp) {
        fprintf(stderr, "plasma-sdl: %s: %s\n", path, strerror(errno));
        return 0;
    }
    fprintf(fp, "P6\n%d %d\n255\n", width, height);
    fwrite(rgb, sizeof rgb, 1, fp);
    failed = ferror(fp);
    failed |= fclose(fp);
    if (failed) fprintf(stderr, "plasma-sdl: %s: write error\n", path);
    return !failed;
}

/* Plays until Esc or the window closes. The frame is the clock's: 70 a second whatever the
   screen's rate, as on a VGA, which shows one frame each of its 70 retraces. */
static void play(SDL_Renderer *renderer, SDL_Texture *texture) {
    const Uint64 start = SDL_GetPerformanceCounter(), ticks = SDL_GetPerformanceFrequency();
    long shown = -1;
    SDL_Event e;
    for (;;) {
        const long n = (long)((SDL_GetPerformanceCounter() - start) * frames_per_second / ticks);
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                return;
        if (n == shown) {
            SDL_Delay(1);
            continue;
        }
        draw_frame(n % records);
        render(renderer, texture);
        SDL_RenderPresent(renderer);
        shown = n;
    }
}

int main(int argc, char **argv) {
    const int still = argc > 1 && strcmp(argv[1], "--frame") == 0;
    const char *path = argc > (still ? 4 : 1) ? argv[still ? 4 : 1] : "YUXSPLASM.DAT";
    char *end = NULL;
    const long n = still && argc > 2 ? strtol(argv[2], &end, 10) : 0;
    SDL_Window *win;
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    int ok = 1;
    if (argc > (still ? 5 : 2) || (still && (argc < 4 || *end != '\0' || n < 0 || n >= records))) {
        fputs("usage: plasma-sdl [FILE]\n", stderr);
        fputs("       plasma-sdl --frame N OUT.ppm [FILE]   (N from 0 to 9999)\n", stderr);
        return 2;
    }
    if (!load(path)) return 1;
    make_layers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "plasma-sdl: %s\n", SDL_GetError());
        return 1;
    }
    /* A still frame is read back at its own size; play opens a window twice as large, which
       the renderer fills at any size the user gives it, keeping the screen's shape. */
    win = SDL_CreateWindow("plasma", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           still ? width : 2 * width, still ? height : 2 * height,
                           still ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    renderer = win ? SDL_CreateRenderer(win, -1, still ? 0 : SDL_RENDERER_PRESENTVSYNC) : NULL;
    texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height)
                       : NULL;
    if (!texture || SDL_RenderSetLogicalSize(renderer, width, height) != 0) {
        fprintf(stderr, "plasma-sdl: %s\n", SDL_GetError());
        ok = 0;
    } else if (still) {
        draw_frame(n);
        render(renderer, texture);
        ok = write_ppm(renderer, argv[3]);
    } else {
        play(renderer, texture);
    }
    SDL_Quit();
    return ok ? 0 : 1;
}
