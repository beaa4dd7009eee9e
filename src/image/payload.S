// The carried kernel. tools/pack-image.sh assembles this beside payload.zst, with both sizes defined.

        .section .payload, "a"
        .globl  compressed_payload, payload_size_trailer
compressed_payload:
        .incbin "payload.zst"
payload_size_trailer:
        .long   KERNEL_SIZE

        .section .rodata, "a"
        .globl  image_code_size
        .balign 4
image_code_size:
        .long   CODE_SIZE
