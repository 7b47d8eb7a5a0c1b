; PLASMA.COM: the yuxplasm preview's plasma in VGA mode 13h, for DOS on a 386 or later.
;
;   nasm -f bin plasma.asm -o PLASMA.COM
;   PLASMA       plays it, one frame per vertical retrace, until Esc
;   PLASMA N     draws frame N (0 to 9999) and writes FRAME.BIN: the 64000 pixels, row by
;                row from the top, then the DAC's 256 entries (red, green, blue, 0 to 63)
;   PLASMA /T    draws 1000 frames as fast as it can and says how many timer ticks they took
;
; It reads YUXSPLASM.DAT from the current folder: 10000 movement records (lead, offset:
; signed words) at byte 0, 1024 palette entries (red, green, blue) at byte 40000.
; The screen's pixel at column x and row y of frame n is
;
;   rings(R1 + y, C1 + x) + ovals(R2 + y, C2 + x)
;
; where (R1, C1) is the row and column of record n's lead and (R2, C2) those of lead +
; offset, and DAC entry s holds palette entry (n + s) mod 1024. Each layer's value is 0 to
; 127, so a pixel is 0 to 254: the frame shows a window of 255 palette entries, and the
; window moves one entry further with each frame while the pixels' layers merely slide.
        cpu 386
        org 100h

width           equ 320
height          equ 200
grid_width      equ 320                 ; a grid offset is row × 320 + column
grid_rows       equ 100
layer_rows      equ 300
layer_columns   equ 640
row_paragraphs  equ layer_columns / 16  ; a layer row is 640 bytes: 40 paragraphs
layer_paras     equ layer_rows * row_paragraphs
file_size       equ 108608
file_paras      equ file_size / 16
piece           equ 32768               ; bytes per DOS read: a read takes at most 65535
palette         equ 40000               ; the palette's offset in the file
timed_frames    equ 1000

start:  mov ah, 0Fh                     ; the video mode we leave and come back to
        int 10h
        mov [old_mode], al
        call read_command_line
        ; A .COM program owns all free memory when it starts: give back all but its own 64 KB,
        ; then ask DOS for the two layers and the file. DOS hands out memory in paragraphs of
        ; 16 bytes, and a segment register holds a paragraph number, so a block of 192,000
        ; bytes is simply 12,000 paragraphs; row r of a layer starts at paragraph 40 × r of it.
        mov bx, 1000h                   ; 64 KB: code, data and stack
        mov ah, 4Ah
        int 21h
        mov bx, layer_paras
        call allocate
        mov [layer1], ax
        call allocate
        mov [layer2], ax
        mov bx, file_paras
        call allocate
        mov [file_seg], ax
        call load_file
        call compute_layers
        mov ax, 13h                     ; 320 × 200, one byte a pixel at A000:0000
        int 10h
        cmp byte [mode], 'N'
        je one_frame
        cmp byte [mode], 'T'
        je timing

; The DAC changes in the blank between two pictures; the pixels are then drawn from the top,
; ahead of the beam when drawing a row takes less time than scanning it.
play:   call wait_retrace
        call set_dac
        call draw_frame
        mov ah, 1                       ; a key waiting? Esc stops, others are dropped
        int 16h
        jz .next
        xor ah, ah
        int 16h
        cmp al, 27
        je quit
.next:  call next_frame
        jmp play

timing: push 40h                        ; the BIOS counts timer ticks (18.2 a second)
        pop es                          ; in the double word at 0040:006C
        mov eax, [es:6Ch]
        mov [started], eax
        mov cx, timed_frames
.frame: push cx
        call set_dac
        call draw_frame
        call next_frame
        pop cx
        loop .frame
        push 40h
        pop es
        mov eax, [es:6Ch]
        sub eax, [started]
        push eax
        call text_mode
        pop eax
        call print_number
        mov dx, ticks_message           ; N ticks of 55 ms for 1000 frames: N × 55 µs a frame
        call say
        jmp exit

one_frame:
        call set_dac
        call draw_frame
        mov ah, 3Ch                     ; create FRAME.BIN
        xor cx, cx
        mov dx, frame_name
        int 21h
        jc .failed
        mov bx, ax
        push ds                         ; the pixels, read back from the screen
        push 0A000h
        pop ds
        xor dx, dx
        mov cx, width * height
        call write
        pop ds
        push ds
        pop es
        mov dx, 3C7h                    ; the DAC, read back: entry 0 first
        xor al, al
        out dx, al
        mov dx, 3C9h
        mov di, dac
        mov cx, 768
        rep insb
        mov dx, dac
        mov cx, 768
        call write
        mov ah, 3Eh                     ; close, which writes what DOS still holds
        int 21h
        jc .failed
        cmp byte [write_failed], 0
        je quit
.failed:
        call text_mode
        mov dx, write_message
        jmp fail

quit:   call text_mode
exit:   mov ax, 4C00h
        int 21h

; Frame n uses record n, then n + 1, wrapping after the last record, 9999.
next_frame:
        inc word [frame]
        cmp word [frame], 10000
        jb .done
        mov word [frame], 0
.done:  ret

; Waits for the start of the next vertical retrace: bit 3 of port 3DAh is set during it, 70
; times a second in mode 13h. Waiting for the end first keeps a fast frame from being shown twice.
wait_retrace:
        mov dx, 3DAh
.end:   in al, dx
        test al, 8
        jnz .end
.begin: in al, dx
        test al, 8
        jz .begin
        ret

; Loads DAC entries 0 to 255 with palette entries n to n + 255, mod 1024. A pixel names a DAC
; entry, not a colour: moving the window one entry a frame makes every colour flow on through
; the pattern without touching a pixel (palette cycling). The VGA DAC holds 6 bits a
; component, 0 (dark) to 63 (full), which is what the file holds: its values, 0 to 62, go in
; as they are (a PNG's eight bits are v × 4 + v / 16). A damaged file's value above 63 is held
; at 63, the top, as the preview shows it; the DAC would keep its low 6 bits, and show it dark.
set_dac:
        mov es, [file_seg]
        mov dx, 3C8h                    ; write from entry 0; then 3C9h takes red, green, blue
        xor al, al                      ; of each entry in turn
        out dx, al
        inc dx
        mov bx, [frame]
        mov cx, 256 * 3
.entry: and bx, 1023
        imul si, bx, 3
        add si, palette
        mov di, 3
.value: mov al, [es:si]
        cmp al, 63
        jbe .out
        mov al, 63
.out:   out dx, al
        inc si
        dec cx
        dec di
        jnz .value
        inc bx
        test cx, cx
        jnz .entry
        ret

; Draws frame n: each pixel is a byte of layer 1 plus a byte of layer 2, in the windows that
; record n's points place. No byte sum exceeds 254, so no carry crosses from one byte into the
; next: one 32-bit add makes four pixels.
draw_frame:
        mov es, [file_seg]
        imul si, [frame], 4             ; record n is 4 bytes at byte 4 × n
        movsx eax, word [es:si]         ; lead
        movsx edx, word [es:si + 2]     ; offset
        add edx, eax                    ; lead + offset may leave a 16-bit word
        push edx
        mov cx, [layer1]
        call window_start
        mov di, si
        mov bp, cx
        pop eax
        mov cx, [layer2]
        call window_start
        mov fs, cx                      ; FS:SI: layer 2's window; DS:SI + BX: layer 1's,
        mov bx, di                      ; BX being the columns' difference
        sub bx, si
        push ds
        mov ds, bp
        push 0A000h
        pop es
        xor di, di
        mov dx, height
.row:   mov cx, width / 4
.four:  mov eax, [fs:si]
        add eax, [si + bx]
        stosd
        add si, 4
        dec cx
        jnz .four
        sub si, width                   ; back to the window's column, one row down: the
        mov ax, ds                      ; next row is 40 paragraphs on in each layer
        add ax, row_paragraphs
        mov ds, ax
        mov ax, fs
        add ax, row_paragraphs
        mov fs, ax
        dec dx
        jnz .row
        pop ds
        ret

; A point is a grid offset g = row × 320 + column. Its window's top left cell is at that row
; and column of a layer: CX, the layer's segment, becomes the row's segment and SI the column.
; Records lie on rows 1 to 99 and columns 1 to 119; a damaged record's point may lie anywhere,
; so the row is taken as floor(g / 320) mod 100 and the column as g mod 320, both from 0 up,
; which keeps the window of 200 rows and 320 columns within the 300 × 640 cells of a layer.
window_start:
        cdq
        mov ebx, grid_width
        idiv ebx                        ; EAX = row, EDX = column, both rounded toward 0
        test edx, edx
        jns .row
        dec eax                         ; g < 0 and not a whole row: one row up, from the left
        add edx, grid_width
.row:   mov si, dx
        cdq
        mov ebx, grid_rows
        idiv ebx
        test edx, edx
        jns .segment
        add edx, grid_rows
.segment:
        imul dx, dx, row_paragraphs
        add cx, dx
        ret

; The layers, as the preview defines them (src/preview/frame.h), in whole numbers so that
; every machine draws the same; at start, as they take longer than a frame:
;   rings(row, column) = fold(isqrt((column - 220)² + (row - 150)²))
;   ovals(row, column) = fold(isqrt((column - 160)² + 4 × (row - 100)²))
compute_layers:
        xor bp, bp                      ; the row
.row:   imul ax, bp, row_paragraphs
        mov dx, [layer1]
        add dx, ax
        mov es, dx
        mov dx, [layer2]
        add dx, ax
        mov fs, dx
        xor di, di                      ; the column
.cell:  movzx eax, di
        sub eax, 220
        imul eax, eax
        movzx ebx, bp
        sub ebx, 150
        imul ebx, ebx
        add eax, ebx
        call fold_root
        mov [es:di], al
        movzx eax, di
        sub eax, 160
        imul eax, eax
        movzx ebx, bp
        sub ebx, 100
        imul ebx, ebx
        lea eax, [eax + 4 * ebx]
        call fold_root
        mov [fs:di], al
        inc di
        cmp di, layer_columns
        jb .cell
        inc bp
        cmp bp, layer_rows
        jb .row
        ret

; AL = fold(isqrt(EAX)). The root is built a bit at a time from 1024 down (every value here
; is below 2^22, so its root is below 2^11); fold keeps t mod 256 when it is below 128 and
; takes 255 minus it otherwise, t mod 256 with every bit flipped: a rise to 127, a fall to 0.
fold_root:
        xor ecx, ecx
        mov ebx, 1024
.bit:   lea edx, [ecx + ebx]
        imul edx, edx
        cmp edx, eax
        ja .next
        add ecx, ebx
.next:  shr ebx, 1
        jnz .bit
        mov al, cl
        mov ah, al
        sar ah, 7
        xor al, ah
        ret

; Reads YUXSPLASM.DAT whole into its block: 108608 bytes, more than a DOS read takes (CX, at
; most 65535 bytes) and more than a 16-bit offset reaches. So it reads pieces of 32768 bytes,
; each at offset 0 of a segment 2048 paragraphs after the last one's, and the 10304 bytes left.
; The movement records and the palette, the part it draws with, lie in the first 64 KB.
; A DOS name has at most 8 characters before the dot: DOS's COPY cuts YUXSPLASM.DAT to
; YUXSPLAS.DAT, and a folder shared with a system of long names (DOSBox's MOUNT, a FAT disk
; written by Windows or Linux) shows it as YUXSPL~1.DAT. It tries both.
load_file:
        mov dx, dos_name
        call open
        jnc .open
        mov dx, alias_name
        call open
        mov dx, open_message
        jc fail
.open:  mov bx, ax
        mov ax, 4202h                   ; its size: move to its end, 0 bytes on
        xor cx, cx
        xor dx, dx
        int 21h
        shl edx, 16
        mov dx, ax
        cmp edx, file_size
        jne short_file
        mov ax, 4200h                   ; back to its start
        xor cx, cx
        xor dx, dx
        int 21h
        mov esi, file_size              ; bytes still to read
        push ds
        mov bp, [file_seg]
.piece: mov cx, piece
        cmp esi, piece
        jae .read
        mov cx, si
.read:  mov ds, bp
        xor dx, dx
        mov ah, 3Fh
        int 21h
        jc .short
        cmp ax, cx
        jne .short
        add bp, piece / 16
        movzx eax, ax
        sub esi, eax
        jnz .piece
        pop ds
        mov ah, 3Eh
        int 21h
        ret
.short: pop ds
        mov dx, read_message
        jmp fail

short_file:
        push edx
        mov dx, size_message
        call say
        pop eax
        call print_number
        mov dx, size_message_end
        jmp fail

open:   mov ax, 3D00h                   ; open for reading
        int 21h
        ret

; The command line: nothing, a frame number from 0 to 9999, or /T.
read_command_line:
        mov si, 81h                     ; in the PSP, ending in a carriage return
        call skip_spaces
        cmp al, 13
        je .done
        mov byte [mode], 'T'
        cmp al, '/'
        jne .number
        lodsb
        or al, 20h                      ; lower case
        cmp al, 't'
        jne usage
        lodsb
        jmp .end
.number:
        mov byte [mode], 'N'
        xor bx, bx
.digit: sub al, '0'
        cmp al, 9
        ja usage
        cmp bx, 999                     ; one more digit would pass 9999
        ja usage
        imul bx, bx, 10
        cbw
        add bx, ax
        mov [frame], bx
        lodsb
        cmp al, ' '
        ja .digit
.end:   dec si                          ; back to the character that ended it
        call skip_spaces
        cmp al, 13
        jne usage
.done:  ret

skip_spaces:
        lodsb
        cmp al, ' '
        je skip_spaces
        ret

usage:  mov dx, usage_message
        call say
        mov ax, 4C02h
        int 21h

; AX = a new block of BX paragraphs.
allocate:
        mov ah, 48h
        int 21h
        mov dx, memory_message
        jc fail
        ret

; Writes CX bytes from DS:DX to file BX; a short or failed write is remembered.
write:  mov ah, 40h
        int 21h
        jc .failed
        cmp ax, cx
        je .done
.failed:
        mov byte [cs:write_failed], 1
.done:  ret

text_mode:
        movzx ax, byte [old_mode]
        int 10h
        ret

; Prints EAX in decimal.
print_number:
        mov ebx, 10
        xor cx, cx
.digit: xor edx, edx
        div ebx
        push dx
        inc cx
        test eax, eax
        jnz .digit
.print: pop dx
        add dl, '0'
        mov ah, 2
        int 21h
        loop .print
        ret

; Prints the message at DX; fail then exits with errorlevel 1.
say:    mov ah, 9
        int 21h
        ret

fail:   call say
        mov ax, 4C01h
        int 21h

dos_name        db "YUXSPLAS.DAT", 0
alias_name      db "YUXSPL~1.DAT", 0
frame_name      db "FRAME.BIN", 0
open_message    db "PLASMA: no YUXSPLASM.DAT (YUXSPLAS.DAT or YUXSPL~1.DAT) in this folder", 13, 10, "$"
size_message    db "PLASMA: YUXSPLASM.DAT is $"
size_message_end db " bytes, but a data file is exactly 108608 bytes", 13, 10, "$"
read_message    db "PLASMA: cannot read YUXSPLASM.DAT", 13, 10, "$"
memory_message  db "PLASMA: not enough memory: it needs 546 KB free", 13, 10, "$"
write_message   db "PLASMA: cannot write FRAME.BIN", 13, 10, "$"
ticks_message   db " ticks of 55 ms for 1000 frames", 13, 10, "$"
usage_message   db "usage: PLASMA [N | /T]  (N: a frame to write to FRAME.BIN, 0 to 9999)", 13, 10, "$"
mode            db 'P'
write_failed    db 0
frame           dw 0

section .bss
old_mode        resb 1
layer1          resw 1
layer2          resw 1
file_seg        resw 1
started         resd 1
dac             resb 768
