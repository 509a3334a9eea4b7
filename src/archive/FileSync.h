#pragma once
// The platform's part of writing a file: in the browser the files live in the page's memory, and
// the page copies them into the browser's lasting storage after each completed write, so that a
// closed tab loses nothing. Elsewhere the operating system keeps them and this does nothing.

namespace romp {

// Called after a file has been completely written and moved into place.
void fileWritten();

} // namespace romp
