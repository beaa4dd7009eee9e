/* The whole file, linked at address 0 and written out as it stands. header.S describes it to the firmware. */

ENTRY(efi_loader_entry)
EXTERN(decompression_header)

layout_page_size = 0x1000;
layout_data_raw_size = 0x200;
layout_data_size = 0x400;

SECTIONS {
  .header 0 : { KEEP(*(.header)) }

  /* These two are the PE section ".text". */
  .text ALIGN(layout_page_size) : { *(.text .text.*) }
  .rodata : { KEEP(*(.payload)) *(.rodata .rodata.* .data.rel.ro .data.rel.ro.*) }

  /* These two are the PE section ".data". */
  .data ALIGN(layout_page_size) : {
    *(.data .data.*)
    . = MAX(ABSOLUTE(.), ADDR(.data) + layout_data_raw_size);
  }
  .bss : { *(.bss .bss.*) }

  /* Whatever would need fixing up or running before the entry point. */
  .rela.dyn : { *(.rela.*) }
  .got : { *(.got .got.*) }
  .init_array : { KEEP(*(.init_array .init_array.*)) }

  /DISCARD/ : { *(.dynamic .dynsym .dynstr .hash .gnu.hash .eh_frame) }
}

layout_entry = ABSOLUTE(efi_loader_entry);
layout_text_start = ABSOLUTE(ADDR(.text));
layout_text_size = ABSOLUTE(ADDR(.data) - ADDR(.text));
layout_payload_offset = ABSOLUTE(compressed_payload);
layout_payload_size = ABSOLUTE(payload_size_trailer - compressed_payload);
layout_data_start = ABSOLUTE(ADDR(.data));
layout_image_size = ABSOLUTE(ADDR(.data) + layout_data_size);

ASSERT(layout_text_start == layout_page_size, "the headers must fit one page")
ASSERT(SIZEOF(.rela.dyn) + SIZEOF(.got) == 0, "static data holds a pointer, but the image has no relocation table")
ASSERT(SIZEOF(.init_array) == 0, "a global needs a constructor, which nothing would run")
ASSERT(SIZEOF(.data) == layout_data_raw_size, "the initialised globals outgrow .data")
ASSERT(ADDR(.bss) + SIZEOF(.bss) <= layout_image_size, "the zero-initialised globals outgrow .data")
