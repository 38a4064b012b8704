// QUORB.PCK: the settings record, 108 bytes, little-endian, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/records.h"

namespace quorb {

inline constexpr std::size_t SETTINGS_RECORD_BYTES = 108;
inline constexpr const char* SETTINGS_FILE = "QUORB.PCK";
// A settings file is a file of records; only the first one is read, and a file longer than this is
// taken as missing.
inline constexpr std::size_t SETTINGS_FILE_MOST_BYTES = 64 * 1024;

std::vector<uint8_t> encodeSettings(const PICKTYP& settings);
// The record at the start of `bytes`; nothing when it holds less than one whole record.
std::optional<PICKTYP> decodeSettings(const std::vector<uint8_t>& bytes);
// Every default of a missing settings file except QUORB and TEXT.
void setSettingsDefaults(PICKTYP& settings);
// The default text attributes TEXT: the selection, normal text, boxes.
void setTextDefaults(PICKTYP& settings);

}  // namespace quorb
