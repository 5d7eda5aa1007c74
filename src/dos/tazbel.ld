/* SPDX-License-Identifier: MIT */
/* TAZBEL.COM: one flat image that DOS loads at offset 100h of its segment,
 * the startup code first; .bss follows the image and the stack sits at the
 * top of the same 64 KiB segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
	. = 0x100;
	.text : { KEEP(*(.text.start)) *(.text .text.*) }
	.rodata : { *(.rodata .rodata.*) }
	.data : { *(.data .data.*) }
	/* Nothing runs static constructors: there must be none. */
	.init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
	.bss (NOLOAD) : {
		__bss_start = .;
		*(.bss .bss.*) *(COMMON)
		__bss_end = .;
	}
	/DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "TAZBEL.COM cannot run static constructors")
/* Leave the rest of the segment, at least 8 KiB, to the stack. */
ASSERT(__bss_end <= 0xE000, "TAZBEL.COM leaves too little room for its stack")
