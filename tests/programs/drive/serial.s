; A small firmware for testing the drive: start-up, the idle loop and the standard serial protocol.
; It takes a file name as listener and sends that file as talker. What it hears on channel 15 is a command, run
; once the computer unlistens: of the DOS's commands it knows only M-W and M-E.

.include "drive.inc"

LISTEN   = $20
TALK     = $40
CHANNEL  = $60
CLOSE    = $E0
OPEN     = $F0
COMMANDS = 15                   ; the command channel

.zeropage
device:     .res 1
atnPending: .res 1
atnLevel:   .res 1              ; ATN_IN while commands are being taken
role:       .res 1              ; LISTEN, TALK or 0
nameLength: .res 1
byte:       .res 1
command:    .res 1              ; not 0 while a command is being heard
pointer:    .res 2

.code
reset:  sei
        cld
        lda SERIAL
        and #$60
        asl
        rol
        rol
        rol
        ora #8
        sta device
        lda #$01                ; ATN going low is a rising edge of CA1
        sta SERIAL_PCR
        lda #$82
        sta SERIAL_IER
        lda #$01                ; latch each byte from the disc
        sta DISC_ACR
        lda #0
        sta atnPending
        sta command

idle:   ldx #$FF
        txs
        lda #0
        sta role
        sta SERIAL
        jsr stopDisc
        cli
@wait:  lda atnPending
        bne serveAtn
        bit job
        bpl @wait
        sei
        jsr startDisc
        jsr runJob
        sta job
        jmp idle

irq:    bit SERIAL_ATN_ACK
        inc atnPending
        rti

serveAtn:
        sei
        ldx #$FF
        txs
        bit SERIAL_ATN_ACK
        lda #0
        sta atnPending
        lda #ATN_IN
        sta atnLevel
        lda #DATA_OUT | ATN_ACK
        sta SERIAL
@held:  jsr poll
        and #CLOCK_IN
        beq @held
@next:  jsr receiveByte
        cmp #CHANNEL
        bcs @channel
        tax
        and #$1F
        cmp device
        bne @other
        txa
        and #LISTEN | TALK
        sta role
        bne @next
@other: lda #0
        sta role
        beq @next
@channel:
        cmp #CLOSE
        bcc @named
        cmp #OPEN
        bcc @next               ; closing needs nothing
@named: tax
        and #$0F
        cmp #COMMANDS
        bne @file
        lda role
        cmp #LISTEN
        bne @next
        sta command
        bne @start
@file:  cpx #OPEN
        bcc @next
@start: lda #0
        sta nameLength
        beq @next

atnEnded:
        lda #0
        sta atnLevel
        lda role
        bne @role
        lda command
        beq @idle
        jmp runCommand
@idle:  jmp idle
@role:  cmp #TALK
        beq talk
        lda #DATA_OUT
        sta SERIAL
@name:  jsr receiveByte
        ldx nameLength
        sta name,x
        inc nameLength
        bne @name

talk:   lda #DATA_OUT
        sta SERIAL
@turn:  jsr poll
        and #CLOCK_IN
        bne @turn
        lda #CLOCK_OUT
        sta SERIAL
        jsr sendFile
        jmp idle

; Reads the port into A. When ATN has changed, whatever was going on is abandoned.
poll:   lda SERIAL
        eor atnLevel
        bmi @changed
        rts
@changed:
        bit atnLevel
        bmi atnEnded
        jmp serveAtn

receiveByte:
        jsr poll
        and #CLOCK_IN
        bne receiveByte
        jsr toggleData          ; ready for data
@others:
        jsr poll                ; until every listener is. A computer that turns the bus around releases CLOCK
        and #DATA_IN | CLOCK_IN ; a moment before ATN, and holds DATA: this sees ATN go.
        beq @ready
        and #CLOCK_IN
        bne @bits
        beq @others
@ready: lda #0
        sta TIMER_LOW
        lda #1
        sta TIMER_HIGH
        lda #CLOCK_IN
@start: bit SERIAL
        bne @bits
        bit SERIAL_IFR
        bvc @start
        jsr toggleData          ; a talker that hesitates for 256 cycles announces its last byte
        jsr delay
        jsr toggleData
        lda #CLOCK_IN
@last:  bit SERIAL
        beq @last
@bits:  ldx #8
@high:  lda SERIAL
        eor #DATA_IN
        lsr
        and #CLOCK_IN >> 1
        bne @high
        ror byte
        lda #CLOCK_IN
@low:   bit SERIAL
        beq @low
        dex
        bne @high
        jsr toggleData          ; received
        lda byte
        rts

toggleData:
        lda SERIAL
        eor #DATA_OUT
        sta SERIAL
        rts

; Sends A, as the last byte if the carry is set. Keeps Y.
sendByte:
        sta byte
        php
        jsr delay
        lda #0
        sta SERIAL              ; ready to send
        jsr waitDataReleased
        plp
        bcc @send
        jsr waitDataLow
        jsr waitDataReleased
@send:  lda #CLOCK_OUT
        sta SERIAL
        jsr delay               ; the Kernal first has to see DATA released
        lda #8
@bit:   pha
        lda #CLOCK_OUT
        sta SERIAL
        lsr byte
        bcs @one
        ora #DATA_OUT
@one:   sta SERIAL
        jsr delay
        and #DATA_OUT
        sta SERIAL
        jsr delay
        pla
        sec
        sbc #1
        bne @bit
        lda #CLOCK_OUT
        sta SERIAL
waitDataLow:
        jsr poll
        lsr
        bcc waitDataLow
        rts

waitDataReleased:
        jsr poll
        lsr
        bcs waitDataReleased
        rts

; Long enough for a computer whose video chip takes the bus in between.
delay:  ldx #12
@loop:  dex
        bne @loop
        rts

; M-W address, count, bytes: writes the bytes there. M-E address: calls the code there, which ends with RTS.
runCommand:
        lda #0
        sta command
        lda name
        cmp #'M'
        bne @done
        lda name + 1
        cmp #'-'
        bne @done
        lda name + 3
        sta pointer
        lda name + 4
        sta pointer + 1
        lda name + 2
        cmp #'E'
        beq @execute
        cmp #'W'
        bne @done
        ldy #0
@copy:  cpy name + 5
        beq @done
        lda name + 6,y
        sta (pointer),y
        iny
        bne @copy
@done:  jmp idle
@execute:
        jsr @call
        jmp idle
@call:  jmp (pointer)

.segment "VECTORS"
        .addr reset, reset, irq
