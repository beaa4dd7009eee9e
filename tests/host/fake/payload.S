// The symbols that the image build defines, over memory that the tests can write.

        .bss
        .balign 8
        .globl  writable_payload, compressed_payload, payload_size_trailer, writable_code_size, image_code_size
writable_payload:
compressed_payload:
        .space  0x8001          // odd, so that the trailer is not aligned
payload_size_trailer:
        .space  4
        .balign 4
writable_code_size:
image_code_size:
        .space  4

        .section .note.GNU-stack, "", %progbits
