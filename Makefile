# Thin wrapper over CMake; everything builds into build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all configure test demo install package clean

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

clean:
	rm -rf $(BUILD)
