; The computer's half of a 2-bit fast transfer: uploads fast_drive.s with M-W, starts it with M-E, and puts the
; bytes that it sends at $2000. Each byte comes in four pairs of bits, read 8 cycles apart at a fixed distance from
; the cycle in which the computer lets the drive go.
;
; The drive, polling every 7 cycles, starts its pairs 0 to 6 cycles after it can see that, and a drive that leaves
; out a cycle for NTSC may start them one cycle later still; each pair stands for 8 cycles. So of the distances at
; which all four reads hit their pairs, PAL has two and NTSC one. The NTSC variant takes that one, which is the later
; of PAL's two, and so reads one cycle later than the PAL variant. If the lines took one cycle less for the round
; trip computer, drive, computer, it would read the drive's next pair now and then.

SETLFS    = $FFBA
SETNAM    = $FFBD
OPEN      = $FFC0
CLOSE     = $FFC3
STATUS    = $90

CONTROL   = $D011
PORT      = $DD00
BUSY      = $20                 ; DATA held low, and the video bank that leaves no other bit set in a read
GO        = $00

DEVICE    = 8
COMMANDS  = 15                  ; the channel, and the logical file
CHUNK     = 32                  ; bytes of drive code for each M-W
PAGES     = 40
WAIT      = 40                  ; 5 cycles each: long enough for the drive to get its next byte ready
LDA_ZP    = $A5

variant   = $CF00               ; 0 for PAL, 1 for NTSC
result    = $CF01               ; $FF while loading, then 0, or the Kernal's error number or status
command   = $CF10               ; M-W or M-E, the address, and for M-W the count and the bytes

source    = $FB
dest      = $FB
pages     = $FD
vary      = $FE

.import driveImage, driveImageEnd, driveStart

        lda #<driveImage
        sta source
        lda #>driveImage
        sta source + 1
        lda #<driveStart
        sta command + 3
        lda #>driveStart
        sta command + 4
        lda #$4D                    ; M-, in PETSCII
        sta command
        lda #$2D
        sta command + 1

upload: sec
        lda #<driveImageEnd
        sbc source
        beq execute
        cmp #CHUNK
        bcc @some
        lda #CHUNK
@some:  sta command + 5
        tay
@copy:  dey
        lda (source),y
        sta command + 6,y
        tya
        bne @copy
        lda #$57                    ; W
        sta command + 2
        lda command + 5
        clc
        adc #6
        jsr send
        lda command + 5
        clc
        adc source
        sta source
        bcc @target
        inc source + 1
@target:
        lda command + 5
        clc
        adc command + 3
        sta command + 3
        bcc upload
        inc command + 4
        bne upload

execute:
        lda #<driveStart
        sta command + 3
        lda #>driveStart
        sta command + 4
        lda #$45                    ; E
        sta command + 2
        lda #5
        jsr open                    ; and no CLOSE: the drive no longer listens
        jmp transfer

; Sends the command of the length in A as the name of a file opened on channel 15.
send:   jsr open
        lda #COMMANDS
        jsr CLOSE
        lda STATUS
        bne failed
        rts

open:   ldx #<command
        ldy #>command
        jsr SETNAM
        lda #COMMANDS
        ldx #DEVICE
        ldy #COMMANDS
        jsr SETLFS
        jsr OPEN
        bcs failed
        lda STATUS
        bne failed
        rts
failed: sta result
        jmp *

transfer:
        sei
        lda CONTROL                 ; a blank screen steals no cycles, from the next frame on
        and #$EF
        sta CONTROL
@frame: bit CONTROL
        bpl @frame
        lda #BUSY
        sta PORT
        ldx #0
@start: dex                         ; time for the drive code to start
        bne @start
        lda variant
        beq @pal
        lda #LDA_ZP
        sta pad
@pal:   lda #<$2000
        sta dest
        lda #>$2000
        sta dest + 1
        lda #PAGES
        sta pages
        lda #7
        sta vary
        ldy #0

; The distance between the drive's loop and the computer's changes with each byte, by 5 cycles times 1 to 7.
next:   ldx #WAIT
@wait:  dex
        bne @wait
        ldx vary
@vary:  dex
        bne @vary
        dec vary
        bne @go
        lda #7
        sta vary
@go:    lda #GO
        sta PORT
pad:    lda #0                      ; 2 cycles, or 3 as LDA zero page for NTSC
        nop
        nop
        nop
        nop
        lda PORT
        lsr
        lsr
        ora PORT
        lsr
        lsr
        ora PORT
        lsr
        lsr
        ora PORT
        ldx #BUSY
        stx PORT
        sta (dest),y
        iny
        bne next
        inc dest + 1
        dec pages
        bne next

        lda #GO
        sta PORT
        lda #0
        sta result
        cli
        jmp *
