; Started with RUN: prints a line and returns to BASIC.

CHROUT  = $FFD2

        ldx #0
next:   lda text,x
        beq done
        jsr CHROUT
        inx
        bne next
done:   rts

text:   .byte "greetings", 13, 0
