/* SPDX-License-Identifier: MIT */
/* The start of TAZBEL.COM.
 *
 * DOS loads a .COM program at offset 100h of a segment that begins with the
 * program's prefix, with CS = DS = ES = SS and SP near the top of the
 * segment, and jumps to its first byte.  The C++ code is 16-bit code that
 * uses 32-bit registers and addresses (so it needs a 386): the upper half
 * of ESP must be clear.  DOS does not clear static storage beyond the file
 * (.bss); C++ needs it zero.  There is no fninit: the code does no
 * floating point (-mno-80387), so a 386 without a coprocessor runs it.
 */
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	cld			/* the compiler assumes a clear direction flag */
	movzwl	%sp, %esp
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	calll	tazbel_dos_main	/* -m16 functions return with a 32-bit retl */
	movb	$0x4C, %ah	/* exit with the status in AL */
	int	$0x21

	.section .note.GNU-stack, "", @progbits
