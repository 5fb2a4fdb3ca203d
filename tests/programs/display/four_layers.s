; Puts something into each layer: a blue screen in a light blue border, a white bar of text in rows 10 to 14, a red
; sprite in front of the bar's top edge and a green one behind it.

VIC      = $D000
SCREEN   = $0400
COLOURS  = $D800
SHAPE    = $0340
BAR      = SCREEN + 10 * 40

SPACE         = $20
REVERSE_SPACE = $A0
WHITE         = 1

reset:  ldx #0
clear:
.repeat 4, page
        lda #SPACE
        sta SCREEN + page * 256,x
        lda #WHITE
        sta COLOURS + page * 256,x
.endrepeat
        inx
        bne clear

        ldx #5 * 40
        lda #REVERSE_SPACE
bar:    sta BAR - 1,x
        dex
        bne bar

        ldx #62
        lda #$FF
shape:  sta SHAPE,x
        dex
        bpl shape
        lda #SHAPE / 64
        sta SCREEN + $3F8
        sta SCREEN + $3F9

        lda #$03                ; the first video bank
        sta $DD02
        sta $DD00
        ldx #0
next:   ldy registers,x
        lda registers + 1,x
        sta VIC,y
        inx
        inx
        cpx #end - registers
        bne next
stay:   jmp stay

registers:
        .byte $00, 124, $01, 120        ; sprite 0
        .byte $02, 204, $03, 120        ; sprite 1
        .byte $27, 2, $28, 5            ; their colours
        .byte $15, %11, $1B, %10        ; both on, the second behind the text
        .byte $20, 14, $21, 6           ; border and background
        .byte $16, $08, $18, $14, $11, $1B
end:

        .segment "VECTORS"
        .word reset, reset, reset
