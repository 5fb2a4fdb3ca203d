; Opens the upper and lower border, and the side borders from the end of line 150 to the start of line 170. PAL only.

        .include "vic/video.inc"

        jmp     start

frame:  waitLine 32
        poke    VIC_CTRL1, displayOff   ; off all through line 48, so that there are no bad lines
        waitLine 49
        poke    VIC_CTRL1, displayOn

; From here on the comments give the cycles of the line.
        afterLine 149
        ldy     #20                     ; 2-3
        lda     #columns38              ; 4-5
        ldx     #columns40              ; 6-7

open:   delay   45                      ; 8-52
        sta     VIC_CTRL2               ; 53-56: past the edge for 38 columns, before that for 40
        stx     VIC_CTRL2               ; 57-60
        delay   5                       ; 61-2
        dey                             ; 3-4
        bne     open                    ; 5-7
        .assert >* = >open, error, "a branch to another page takes a cycle more"

        waitLine 249
        poke    VIC_CTRL1, lines24      ; past the edge for 24 lines, before that for 25
        jmp     frame

start:  prepare
        jmp     frame
