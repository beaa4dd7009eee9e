/* Code and constants in the first 64 KiB, globals in the 64 KiB from code_size on, which the link defines. */

ENTRY(start)

SECTIONS {
  .text 0 : { *(.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  ASSERT(. <= 0x10000, "the stand-in's code outgrows 64 KiB")
  .data code_size : { *(.data .data.* .bss .bss.*) }
  .rela.dyn : { *(.rela.*) }
  /DISCARD/ : { *(.dynamic .dynsym .dynstr .hash .gnu.hash .eh_frame) }
}

ASSERT(SIZEOF(.rela.dyn) == 0, "the stand-in's static data holds a pointer")
