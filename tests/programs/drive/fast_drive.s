; The drive's half of a 2-bit fast transfer, which fast_load.s uploads with M-W and starts with M-E. It sends
; PAGES pages, byte i being (i mod 256) EOR (KEY_STEP * (i div 256) mod 256), two bits at a time on CLOCK and DATA,
; timed by counting cycles. The computer holds DATA low while it is not ready: it lets the drive go by releasing DATA,
; and pulls it again once it has the byte.

SERIAL    = $1800
DATA_IN   = $01
DATA_OUT  = $02
CLOCK_OUT = $08

PAGES     = 40
KEY_STEP  = 37

; The firmware keeps out of these.
index     = $80
key       = $81
pages     = $82
value     = $83
outputs   = $84                 ; for the four pairs, the first in X

.export driveImage, driveImageEnd, driveStart

.rodata
driveImage:
.org $0700
driveStart:
        lda #0
        sta SERIAL
        sta index
        sta key
        lda #PAGES
        sta pages

next:   lda #DATA_IN
@busy:  bit SERIAL
        beq @busy
        lda index
        eor key
        sta value
        ldx #0
@pair:  lda value
        and #3
        tay
        lda pullsFor,y
        sta outputs,x
        lsr value
        lsr value
        inx
        cpx #4
        bne @pair
        ldx outputs
        lda #DATA_IN
@ready: bit SERIAL              ; 7 cycles a round
        bne @ready
        stx SERIAL              ; from here on every pair stands for 8 cycles
        lda a:outputs + 1
        sta SERIAL
        lda a:outputs + 2
        sta SERIAL
        lda a:outputs + 3
        sta SERIAL
        lda #0
        nop
        sta SERIAL
        inc index
        bne next
        lda key
        clc
        adc #KEY_STEP
        sta key
        dec pages
        bne next
        rts

; The lines to pull for a pair whose bit 1 is DATA and bit 0 CLOCK, each 1 when the line is released.
pullsFor:
        .byte DATA_OUT | CLOCK_OUT, DATA_OUT, CLOCK_OUT, 0
.reloc
driveImageEnd:
