// TRELMIX_SANITIZED is defined when the build runs under AddressSanitizer or
// ThreadSanitizer, whose shadow memory takes far more address space than any
// limit a test sets.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRELMIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TRELMIX_SANITIZED 1
#endif
#endif
