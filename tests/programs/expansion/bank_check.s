; The start of a cartridge that checks its own banks. It moves to the RAM, since it is about to be switched away, and
; there works through the steps that follow it at $8100. A step is an action, an address and a value.

passed  = $02                   ; counts the steps
outcome = $03                   ; 1 at the end of the list, 2 after a wrong value
pointer = $04
copy    = $0400
steps   = copy + $100

EXPECT  = 2                     ; 0 ends the list, 1 writes, 2 reads and compares, 3 only reads, 4 calls
CALL    = 4

        .word   start, start
        .byte   $C3, $C2, $CD, $38, $30 ; CBM80

start:  sei
        ldx     #0
move:   lda     check,x
        sta     copy,x
        lda     $8100,x
        sta     steps,x
        inx
        bne     move
        jmp     copy

check:  ldy     #0
        sty     passed
step:   lda     steps + 1,x
        sta     pointer
        lda     steps + 2,x
        sta     pointer + 1
        lda     steps,x
        beq     done
        cmp     #CALL
        beq     call
        cmp     #EXPECT
        beq     compare
        bcs     touch
        lda     steps + 3,x
        sta     (pointer),y
        bcc     next
touch:  lda     (pointer),y
        bcs     next
compare:
        lda     (pointer),y
        cmp     steps + 3,x
        bne     wrong
next:   inc     passed
        inx
        inx
        inx
        inx
        bne     step

wrong:  iny
done:   iny
        sty     outcome
halt:   bne     halt

call:   jsr     copy + jump - check     ; where the copy has it
        tya                             ; Y is 0
        beq     next
jump:   jmp     (pointer)
