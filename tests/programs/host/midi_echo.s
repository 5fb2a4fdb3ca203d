; Sends back all that the MIDI interface receives, with every data byte one higher.

CONTROL = $DE00
STATUS  = $DE00
DATA    = $DE01
READY   = $02                   ; becomes 1 once the interface is set up

RX_FULL  = %00000001
TX_EMPTY = %00000010

reset:  lda #$03                ; master reset
        sta CONTROL
        lda #$15                ; 8 bits, 1 stop bit, clock / 16
        sta CONTROL
        lda #1
        sta READY
        ldx #0                  ; the bytes from X up to Y wait in the buffer
        ldy #0

poll:   lda STATUS
        and #RX_FULL
        beq send
        lda DATA
        bmi keep
        clc
        adc #1
keep:   sta $0400,y
        iny

send:   sty $03
        cpx $03
        beq poll
        lda STATUS
        and #TX_EMPTY
        beq poll
        lda $0400,x
        sta DATA
        inx
        jmp poll

        .segment "VECTORS"
        .word reset, reset, reset
