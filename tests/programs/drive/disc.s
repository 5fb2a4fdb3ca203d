; Moves the head, and reads and writes sectors. Results are in A.

.include "drive.inc"

HEADER_ID    = $08
DATA_ID      = $07
GAP          = $55
BLOCK_GROUPS = 65
STREAM_SIZE  = 5 * BLOCK_GROUPS

.macro nextByte
        bvc *
        clv
.endmacro

.macro convert routine, bytes, gcr, groups
        lda #<bytes
        ldx #>bytes
        sta plain
        stx plain + 1
        lda #<gcr
        ldx #>gcr
        sta coded
        stx coded + 1
        lda #groups
        jsr routine
.endmacro

.zeropage
headTrack: .res 1
tries:     .res 1
header:    .res 8               ; ID, checksum, sector, track, disc ID backwards, filler
wanted:    .res 10              ; the header that is looked for, in GCR
seen:      .res 10

.rodata
zoneStarts: .byte 31, 25, 18, 1
densities:  .byte $00, $20, $40, $60

.code
; Spins up, and runs the head into the end stop to know where it is.
startDisc:
        lda CONTROL
        ora #MOTOR | LED
        sta CONTROL
        jsr startReading
        ldy #84
@bump:  lda #$FF
        jsr step
        dey
        bne @bump
        lda #1
        sta headTrack
        rts

stopDisc:
        lda CONTROL
        and #<~(MOTOR | LED)
        sta CONTROL
        rts

; Half a track inwards for A = 1, outwards for A = $FF.
step:   clc
        adc CONTROL
        eor CONTROL
        and #STEPPER
        eor CONTROL
        sta CONTROL
        rts

seek:   ldy #1
        lda headTrack
        cmp track
        beq @there
        bcc @step
        ldy #$FF
@step:  tya
        jsr step
        tya
        jsr step
        tya
        clc
        adc headTrack
        sta headTrack
        bne seek
@there: ldx #$FF
@zone:  inx
        cmp zoneStarts,x
        bcc @zone
        lda CONTROL
        and #<~DENSITY
        ora densities,x
        sta CONTROL
        rts

runJob: lda job
        cmp #JOB_READ
        beq readSector
        jmp writeSector

readSector:
        jsr findHeader
        bcs @done
        jsr waitForSync
        bcs @done
        ldy #0
@page:  nextByte
        lda HEAD
        sta stream,y
        iny
        bne @page
@rest:  nextByte
        lda HEAD
        sta stream + 256,y
        iny
        cpy #<STREAM_SIZE
        bne @rest
        jsr checkHeader
        bne @done
        convert decode, blockId, stream, BLOCK_GROUPS
        lda #NO_DATA
        ldx blockId
        cpx #DATA_ID
        bne @done
        jsr sumBuffer
        cmp blockChecksum
        beq @sound
        lda #DATA_CHECKSUM
@done:  rts
@sound: lda #OK
        rts

writeSector:
        lda #DATA_ID
        sta blockId
        jsr sumBuffer
        sta blockChecksum
        convert encode, blockId, stream, BLOCK_GROUPS
        lda job
        cmp #JOB_FORMAT
        beq @format
        jsr findHeader
        bcs @done
        ldx #4                  ; half of the gap went by while the header was compared
@gap:   nextByte
        dex
        bne @gap
        jsr startWriting
        jmp @data

@format:
        jsr prepareHeader
        jsr startWriting
        jsr writeSync
        ldy #0
@header:
        lda wanted,y
        nextByte
        sta HEAD
        iny
        cpy #10
        bne @header
        lda #GAP
        ldx #9
        jsr writeRun

@data:  jsr writeSync
        ldy #0
@page:  lda stream,y
        nextByte
        sta HEAD
        iny
        bne @page
@rest:  lda stream + 256,y
        nextByte
        sta HEAD
        iny
        cpy #<STREAM_SIZE
        bne @rest
        lda #GAP
        ldx #2
        jsr writeRun
        jsr startReading
        lda #OK
@done:  rts

writeSync:
        lda #$FF
        ldx #5
writeRun:
        nextByte
        sta HEAD
        dex
        bne writeRun
        rts

startWriting:
        lda #$FF
        sta HEAD_DDR
        lda #PCR_WRITE
        sta DISC_PCR
        lda #GAP
        sta HEAD
        clv
        rts

startReading:
        lda #PCR_READ
        sta DISC_PCR
        lda #0
        sta HEAD_DDR
        rts

sumBuffer:
        lda #0
        tay
@next:  eor buffer,y
        iny
        bne @next
        rts

prepareHeader:
        jsr seek
        lda #HEADER_ID
        sta header
        lda sector
        sta header + 2
        lda track
        sta header + 3
        lda discId + 1
        sta header + 4
        lda discId
        sta header + 5
        jsr sumHeader
        sta header + 1
        lda #$0F
        sta header + 6
        sta header + 7
        convert encode, header, wanted, 2
        rts

sumHeader:
        lda header + 2
        eor header + 3
        eor header + 4
        eor header + 5
        rts

; Returns just after the header has passed, or with the carry set. There is no time to decode, so it compares the
; GCR bits of the block ID, the sector and the track.
findHeader:
        jsr prepareHeader
        lda #90
        sta tries
@next:  jsr waitForSync
        bcs @done
        ldy #0
@read:  nextByte
        lda HEAD
        sta seen,y
        iny
        cpy #10
        bne @read
        ldy #4
@same:  lda seen,y
        eor wanted,y
        and @masks,y
        bne @other
        dey
        bpl @same
        clc
@done:  rts
@other: dec tries
        bne @next
        lda #NO_HEADER
        sec
        rts
@masks: .byte $FF, $C0, $0F, $FF, $FF

; Zero when the header that was found is sound.
checkHeader:
        convert decode, header, seen, 2
        jsr sumHeader
        cmp header + 1
        bne @checksum
        lda header + 5
        cmp discId
        bne @id
        lda header + 4
        cmp discId + 1
        bne @id
        rts
@checksum:
        lda #HEADER_CHECKSUM
        rts
@id:    lda #ID_MISMATCH
        rts

adoptDiscId:
        jsr findHeader
        jsr checkHeader
        lda header + 5
        sta discId
        lda header + 4
        sta discId + 1
        rts

; Sets the carry when there is none in a whole turn of the disc.
waitForSync:
        ldx #12
@time:  lda #$D0                ; 20 ms until bit 15 clears
        sta TIMER_HIGH
@wait:  bit CONTROL
        bpl @sync
        bit TIMER_HIGH
        bmi @wait
        dex
        bne @time
        lda #NO_SYNC
        sec
        rts
@sync:  lda HEAD
        clv
        clc
        rts
