/* SPDX-License-Identifier: MIT */
/* PROBE.COM: what the DOS tests need to know of a DOSBox session.  It
 * prints, as 4-digit hex words, its prefix segment (a .COM program's CS,
 * so found without the DOS call that TAZBEL.COM uses), then CX and DX of
 * int 21h 2Ch (hour:minute, second:hundredths) and of 2Ah (year, month:day).
 * Run just before TAZBEL.COM it gets the same prefix segment. */
	.code16
	.text
	.globl _start
_start:
	movw	%cs, %bx
	call	print_word
	movb	$0x2C, %ah
	int	$0x21
	call	print_pair
	movb	$0x2A, %ah
	int	$0x21
	call	print_pair
	movw	$0x4C00, %ax
	int	$0x21

print_pair:			/* CX, then DX */
	pushw	%dx
	movw	%cx, %bx
	call	print_word
	popw	%bx
				/* fall through */
print_word:			/* BX in hex and a space */
	movw	$4, %cx
1:	rolw	$4, %bx
	movb	%bl, %dl
	andb	$0x0F, %dl
	addb	$'0', %dl
	cmpb	$'9', %dl
	jbe	2f
	addb	$'A' - '9' - 1, %dl
2:	movb	$0x02, %ah
	int	$0x21
	loop	1b
	movb	$' ', %dl
	movb	$0x02, %ah
	int	$0x21
	ret

	.section .note.GNU-stack, "", @progbits
