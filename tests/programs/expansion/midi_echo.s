; Sends back every byte that the MIDI interface receives, from a handler that serves both IRQ and NMI.

CONTROL = $DE00
STATUS  = $DE00
DATA    = $DE01

head    = $02
tail    = $03
ready   = $04
buffer  = $0400

        sei
        lda     #$35
        sta     $01
        lda     #<received
        sta     $FFFA
        sta     $FFFE
        lda     #>received
        sta     $FFFB
        sta     $FFFF
        lda     #$03            ; master reset
        sta     CONTROL
        lda     #$95            ; interrupt on receiving, eight bits, clock divided by 16
        sta     CONTROL
        inc     ready
        cli

send:   ldy     tail
        cpy     head
        beq     send
busy:   lda     STATUS
        and     #$02
        beq     busy
        lda     buffer,y
        sta     DATA
        inc     tail
        jmp     send

received:
        pha
        ldx     head
        lda     DATA
        sta     buffer,x
        inc     head
        pla
        rti
