; The upper ROM of a drive that sweeps its head over all tracks within two frames, reading and writing at every
; density, so that whatever is wrong with a disc is met soon.

PORT_B      = $1C00             ; stepper in bits 0-1, motor in 2, density in 5-6
PORT_A      = $1C01
DIRECTION_B = $1C02
DIRECTION_A = $1C03
CONTROL     = $1C0C
phase       = $00

reset:  sei
        lda #$6F
        sta DIRECTION_B
sweep:  ldx #40
:       dec phase
        jsr visit
        bne :-
        ldx #88
:       inc phase
        jsr visit
        bne :-
        beq sweep

; Steps to the phase, reads, writes, and counts X down.
visit:  lda phase
        and #$63
        ora #$04
        sta PORT_B
        lda #$EE
        ldy #$00
        jsr linger
        lda #$CE
        ldy #$FF
        jsr linger
        dex
        rts

linger: sta CONTROL
        sty DIRECTION_A
        stx PORT_A
        ldy #20
:       dey
        bne :-
        rts

        .res $1FFA - (* - reset), $FF
        .addr reset, reset, reset
