#pragma once
// The platform's part of writing a file: in the browser the files live in the page's memory, and
// the page copies them into the browser's lasting storage after each completed write, so that a
// closed tab loses nothing. Elsewhere the operating system keeps them and this does nothing.

#include <filesystem>

namespace romp {

// Called after a file has been completely written and moved into place.
void fileWritten();

// Hands a written file to the player where it would otherwise stay out of reach: the page offers
// it as a download (a screenshot kept in the browser's storage is of no use there). Elsewhere the
// file is in a folder the player can open, and this does nothing.
void offerFile(const std::filesystem::path& file, const char* mimeType);

} // namespace romp
