// The file's first page. File offsets and addresses relative to the image are the same numbers throughout; image.ld
// supplies those that depend on the link.

#define KERNEL_IMAGE_MAGIC 0x818223cd

        .section .header, "a"
        .globl  decompression_header

// For tools that want the payload without running the loader. It doubles as the DOS header.
decompression_header:
        .ascii  "MZ"
        .short  0
        .ascii  "zimg"
        .long   layout_payload_offset
        .long   layout_payload_size
        .quad   0                       // reserved
        .asciz  "zstd"
        .org    0x38
        .long   KERNEL_IMAGE_MAGIC
        .long   pe_header - decompression_header

pe_header:
        .ascii  "PE\0\0"
        .short  0xaa64                  // Machine: AArch64
        .short  2                       // NumberOfSections
        .long   0, 0, 0                 // TimeDateStamp, PointerToSymbolTable, NumberOfSymbols
        .short  section_table - optional_header
        .short  0x206                   // executable; no line numbers, no debug information

optional_header:
        .short  0x20b                   // PE32+
        .byte   0, 0                    // linker version
        .long   layout_text_size        // SizeOfCode
        .long   layout_data_size        // SizeOfInitializedData
        .long   0                       // SizeOfUninitializedData
        .long   layout_entry            // AddressOfEntryPoint
        .long   layout_text_start       // BaseOfCode
        .quad   0                       // ImageBase
        .long   layout_page_size        // SectionAlignment
        .long   0x200                   // FileAlignment
        .short  0, 0                    // operating-system version
        .short  3, 0                    // image version
        .short  0, 0                    // subsystem version
        .long   0                       // Win32VersionValue
        .long   layout_image_size       // SizeOfImage
        .long   layout_text_start       // SizeOfHeaders
        .long   0                       // CheckSum
        .short  10                      // Subsystem: EFI application
        .short  0x100                   // DllCharacteristics: runs with non-executable data
        .quad   0, 0, 0, 0              // stack and heap, reserve and commit
        .long   0                       // LoaderFlags
        .long   6                       // NumberOfRvaAndSizes: a signer needs the certificate table's entry
        .fill   6, 8, 0

.macro  pe_section name, start, size, raw_size, characteristics
        .ascii  "\name\()\0\0\0"
        .long   \size, \start           // VirtualSize, VirtualAddress
        .long   \raw_size, \start       // SizeOfRawData, PointerToRawData
        .long   0, 0, 0                 // no relocations, no line numbers
        .long   \characteristics
.endm

section_table:
        // code, execute, read
        pe_section .text, layout_text_start, layout_text_size, layout_text_size, 0x60000020
        // initialised data, read, write
        pe_section .data, layout_data_start, layout_data_size, layout_data_raw_size, 0xc0000040
