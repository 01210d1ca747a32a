// Message composition shared by the report functions.
#pragma once

namespace groundwork::detail {

constexpr int compose_size = 2048;

// printf into a message buffer, cut to fit.
void compose(char (&out)[compose_size], const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace groundwork::detail
