; Opens the side border from the end of line 250, which leaves the main border flip-flop to the close column of
; line 251, under the vertical border. In line 51 the display is switched on only after the close column, so that the
; vertical border opens in cycle 63 and the main flip-flop alone covers the rest of that line. PAL only.

        .include "vic/video.inc"

        jmp     start

; The search for a line's start takes up to 33 lines, so it begins well before the lines it is for.
frame:  waitLine 5
        poke    VIC_CTRL1, displayOff   ; off all through line 48, so that there are no bad lines
        afterLine 50
        lda     #displayOn              ; 2-3
        delay   52                      ; 4-55
        sta     VIC_CTRL1               ; 56-59: past the close column, before the border's check in cycle 63

        afterLine 249
        lda     #columns38              ; 2-3
        ldx     #columns40              ; 4-5
        delay   47                      ; 6-52
        sta     VIC_CTRL2               ; 53-56: past the edge for 38 columns, before that for 40
        stx     VIC_CTRL2               ; 57-60
        jmp     frame

start:  prepare
        jmp     frame
