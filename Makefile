# Thin wrapper over CMake; everything builds into build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: format-check all configure program test check-asan check-tsan fuzz demo install package clean bench bench-tools bench-reader \
  windows package-windows test-windows

# What the user chose for a build: the compiler when CXX is given (make's own
# default is no choice), then CMAKE_FLAGS.
CHOSEN = $(if $(filter default undefined,$(origin CXX)),,-DCMAKE_CXX_COMPILER=$(CXX)) $(CMAKE_FLAGS)

# Configures the build directory $(1) with the arguments $(2), then the user's
# $(3), unless its build files are there and were made for the same $(3); a
# configure that failed leaves the cache without build files. $(3) is kept in a
# stamp as the shell splits it; when it changes the cache starts afresh, so
# that a flag left out no longer holds.
configure_in = stamp=$(1)/configure-arguments; set -- $(3); \
  if test -f $$stamp && ! printf '%s\n' "$$@" | cmp -s - $$stamp; then \
    rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles $(1)/build.ninja $$stamp; fi; \
  test -f $(1)/build.ninja && test -f $$stamp || \
    { cmake -S . -B $(1) -G Ninja $(2) "$$@" && printf '%s\n' "$$@" >$$stamp; }

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@$(call configure_in,$(BUILD),-DCMAKE_BUILD_TYPE=Release,$(CHOSEN))

# The program and the other files install writes; no tests, no tools.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target install_files

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite under AddressSanitizer (leak checks on) and
# UndefinedBehaviorSanitizer, in a build directory of its own.
ASAN_BUILD ?= build-asan
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

check-asan:
	@$(call configure_in,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=$(SANITIZE)",$(CHOSEN))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The reader's tests under ThreadSanitizer, in a build directory of their
# own: a large document is read on several threads, and those tests cut
# every document into many parts; the loads of the records, which a large
# library makes on several threads too; the analyses and the sort, whose
# groups, counts and ranks a large listing finds on several threads; the
# batches a long listing is written in; the passes that share the workers of
# one pool, one after another, side by side and inside one another; and
# --plist's document, whose long runs of entries are written on them.
TSAN_BUILD ?= build-tsan
# A file shrinking under the threads: the blank page one of them maps where a
# page vanished counts as a write the others race with, though what they read
# there is thrown away. And a signal sent to a forked child that waits for
# it: ThreadSanitizer defers the signal to points the child may never reach,
# and the test waits for ever. The other builds run both.
TSAN_UNPLACEABLE = ChangingFile.ShrunkUnderThePartsOfTheReader:PendingFile.ANamedFileGoesWithTheSignalThatEndsTheProgram

check-tsan:
	@$(call configure_in,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fno-omit-frame-pointer",$(CHOSEN))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target platform_tests model_tests query_tests analysis_tests export_tests reader_fuzzer
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/platform_tests --gtest_filter=-$(TSAN_UNPLACEABLE)
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/model_tests --gtest_filter='LibraryLoad.*:OrderedBatches.*'
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/query_tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/analysis_tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/export_tests --gtest_filter='LibraryPlist.*'
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/fuzz/reader_fuzzer tests/data/fuzz-regressions/reader

# trelmix.exe for 64-bit Windows, cross-built with MinGW-w64 into
# $(WINDOWS_BUILD)/, with utf8proc compiled from Debian's source package.
WINDOWS_BUILD ?= build-windows
WINDOWS_CXX = x86_64-w64-mingw32-g++-posix
UTF8PROC_VERSION = $(shell dpkg-query -W -f='$${Version}' libutf8proc-dev 2>/dev/null | sed 's/^[0-9]*://; s/-[^-]*$$//')

windows:
	@command -v $(WINDOWS_CXX) >/dev/null || \
	  { echo "make windows: $(WINDOWS_CXX) is missing; apt-get install g++-mingw-w64-x86-64-posix" >&2; exit 1; }
	sh cmake/utf8proc-source.sh $(WINDOWS_BUILD)/utf8proc
	@$(call configure_in,$(WINDOWS_BUILD),-DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTRELMIX_NATIVE_BUILD=$(CURDIR)/$(BUILD) \
	  -DTRELMIX_UTF8PROC_SOURCE=$(CURDIR)/$(WINDOWS_BUILD)/utf8proc/utf8proc-$(UTF8PROC_VERSION),$(CMAKE_FLAGS))
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target trelmix

# The unit tests under wine, and the command lines of the tests on
# trelmix.exe beside the same on the build for this machine (tests/windows_parity.py).
test-windows: windows all
	@command -v wine >/dev/null || { echo "make test-windows: wine is missing; apt-get install wine" >&2; exit 1; }
	cmake -S . -B $(WINDOWS_BUILD) -DTRELMIX_NATIVE_BUILD=$(CURDIR)/$(BUILD) >/dev/null
	@# The prefix made and the server started once, before the tests are
	@# listed, each within a few seconds.
	sh cmake/wine-run.sh $(WINDOWS_BUILD)/wine $(WINDOWS_BUILD)/trelmix.exe --version
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@# With many programs under wine at once, wine's loader now and then fails
	@# an assertion of ld.so as a program exits, after its tests passed: a
	@# failed test is run once more, and fails only if it fails again.
	cd $(WINDOWS_BUILD) && { ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; status=$$?; \
	  WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine/prefix wineserver -k 2>/dev/null; exit $$status; }

# A zip of trelmix.exe, its licence, a README for Windows users and the
# manual as text, in $(WINDOWS_BUILD)/.
package-windows: windows
	cmake --build $(WINDOWS_BUILD) --target package_windows

# Builds the fuzz targets with clang and libFuzzer, and runs each for
# FUZZ_SECONDS with FUZZ_JOBS processes (see fuzz/run.sh).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?= reader value_forms library smart_rules
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

fuzz:
	@$(call configure_in,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELMIX_FUZZ=ON -DTRELMIX_TESTS=OFF "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)",)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	for target in $(FUZZ_TARGETS); do fuzz/run.sh $(FUZZ_BUILD) $$target $(FUZZ_SECONDS) $(FUZZ_JOBS) || exit 1; done

demo: program
	HOME=examples/home $(BUILD)/trelmix --list
	HOME=examples/home $(BUILD)/trelmix --list -genre jazz

# DESTDIR, when set, stages the install below another root.
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# A .tar.gz and a .deb in $(BUILD)/, holding what install installs.
package: program
	cd $(BUILD) && cpack

# Synthetic libraries, made once into $(BUILD)/bench/ and remade when the generator changes.
BENCH_SIZES ?= 10000 100000 300000
BENCH_SEED ?= 1
BENCH_RUNS ?= 9
BENCH_ROUNDS ?= 3
BENCH_PEER_RUNS ?= 3
BENCH_SUBJECT ?= trelmix
# Unusual shapes whose peak memory the table shows against its bound.
BENCH_SHAPES ?= shared-playlists:10000000 name-location:1000000 empty-playlists:1000000 booleans:10000000 \
  empty-playlists:3000000:pipe booleans:10000000:pipe utf16-names:39000 utf16-names:39000:pipe \
  shared-text:10000 long-name:50000000
BENCH_LIBRARIES = $(foreach n,$(BENCH_SIZES),$(BUILD)/bench/library-$(n).xml)

bench-tools: configure
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target trelmix plistdump make_library make_shape peak_rss

$(BUILD)/bench/library-%.xml: bench/make_library.cpp | bench-tools
	$(BUILD)/bench/make_library $* $(BENCH_SEED) $@.part && mv $@.part $@

# With $(WINDOWS_BUILD)/trelmix.exe built and wine there, a row of the
# program under wine too; its server stays for the runs, then stops.
BENCH_WINDOWS = $(if $(and $(wildcard $(WINDOWS_BUILD)/trelmix.exe),$(shell command -v wine)),\
  --windows $(WINDOWS_BUILD)/trelmix.exe cmake/wine-run.sh $(WINDOWS_BUILD)/wine)

bench: bench-tools $(BENCH_LIBRARIES)
	python3 bench/bench.py --runs $(BENCH_RUNS) --rounds $(BENCH_ROUNDS) --peer-runs $(BENCH_PEER_RUNS) \
	  --subject $(BENCH_SUBJECT) --shapes $(BENCH_SHAPES) $(BENCH_WINDOWS) -- $(BUILD) $(BENCH_SIZES)
	$(if $(BENCH_WINDOWS),WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine/prefix wineserver -k 2>/dev/null || true)

# The reader alone, under Google Benchmark (built when it is installed).
bench-reader: bench-tools $(BENCH_LIBRARIES)
	cmake --build $(BUILD) -j $(JOBS) --target reader_benchmark
	$(BUILD)/bench/reader_benchmark $(BENCH_LIBRARIES)

clean:
	rm -rf $(BUILD)

# Every C++ file in the style of .clang-format, with no change to make.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
