// The kernel's side of a boot on the fake machine: what the loader carries, and what the kernel would find.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velto::fake {

constexpr uint32_t kernel_size = 0x13000;
constexpr uint32_t kernel_code_size = 0x10000;

const std::string& default_kernel();

// One frame with a checksum and no content size, like the image build's.
std::string compress(const std::string& bytes);
std::string skippable_frame(size_t size);

void carry(const std::string& payload, uint32_t size = kernel_size, uint32_t code_size = kernel_code_size);
void carry_default_kernel();

// A tree with a model, two memory reservations, and a /chosen with bootargs "old", a kaslr-seed and a stdout-path.
std::string sample_tree(const std::string& model);

// A property of the tree that the kernel was entered with.
std::optional<std::string> received_property(const char* path, const char* name);

// What is wrong with the state in which the kernel was entered; empty for a sound hand-off.
std::vector<std::string> handoff_faults();

}  // namespace velto::fake
