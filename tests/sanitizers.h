// TRELMIX_SANITIZED is defined when the build runs under AddressSanitizer,
// whose shadow memory takes far more address space than any limit a test sets.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TRELMIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELMIX_SANITIZED 1
#endif
#endif
