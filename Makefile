# Thin wrapper over CMake; everything builds into build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all configure test demo install package clean bench bench-tools bench-reader

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	HOME=examples/home $(BUILD)/trelmix --list
	HOME=examples/home $(BUILD)/trelmix --list -genre jazz

# DESTDIR, when set, stages the install below another root.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A .tar.gz and a .deb in $(BUILD)/, holding what install installs.
package: all
	cd $(BUILD) && cpack

# Synthetic libraries, made once into $(BUILD)/bench/ and remade when the generator changes.
BENCH_SIZES ?= 10000 100000 300000
BENCH_SEED ?= 1
BENCH_RUNS ?= 5
BENCH_PEER_RUNS ?= 3
BENCH_SUBJECT ?= trelmix
BENCH_LIBRARIES = $(foreach n,$(BENCH_SIZES),$(BUILD)/bench/library-$(n).xml)

bench-tools: configure
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target trelmix plistdump make_library bench_run

$(BUILD)/bench/library-%.xml: bench/make_library.cpp | bench-tools
	$(BUILD)/bench/make_library $* $(BENCH_SEED) $@.part && mv $@.part $@

bench: bench-tools $(BENCH_LIBRARIES)
	$(BUILD)/bench/bench_run --runs $(BENCH_RUNS) --peer-runs $(BENCH_PEER_RUNS) --subject $(BENCH_SUBJECT) \
	  $(BUILD) $(BENCH_SIZES)

# The reader alone, under Google Benchmark (built when it is installed).
bench-reader: bench-tools $(BENCH_LIBRARIES)
	cmake --build $(BUILD) -j $(JOBS) --target reader_benchmark
	$(BUILD)/bench/reader_benchmark $(BENCH_LIBRARIES)

clean:
	rm -rf $(BUILD)
