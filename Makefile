# Thin wrapper around CMake; see README.md.
#   make run        installs what the program needs, builds only it, starts it
#   make test       installs and builds everything, runs every test
#   make install    PREFIX=/usr/local, DESTDIR= as usual; the binary is stripped
#   make deb        a Debian package (build/gazetron_*.deb); dpkg-buildpackage
#                   builds the same from debian/
#   make bench      start-up and rebuild times against nano and a bare write
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE ?= cmake
CONFIGURE = $(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
# The program alone: no GoogleTest, no fuzzer, no benchmarks needed.
PROGRAM_ONLY = -DBUILD_TESTING=OFF -DGAZETRON_FUZZ=OFF -DGAZETRON_BENCH=OFF -DGAZETRON_PNG=AUTO
EVERYTHING = -DBUILD_TESTING=ON -DGAZETRON_FUZZ=ON -DGAZETRON_BENCH=ON -DGAZETRON_PNG=ON

.PHONY: all program run test install deb bench clean

all: program

# A fresh build directory is configured for the program alone; one already
# configured (by make test, or by hand) is used as it is.
program:
	@sh scripts/ensure-deps.sh run
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) $(PROGRAM_ONLY) >/dev/null
	@$(CMAKE) --build $(BUILD) -j $(JOBS) --target gazetron

run: program
	./$(BUILD)/gazetron

test:
	@sh scripts/ensure-deps.sh test
	@$(CONFIGURE) $(EVERYTHING) >/dev/null
	@$(CMAKE) --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: program
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)" --strip

# The quick path to the package the source package (debian/) builds: --png
# always in, whatever was configured before.
deb:
	@sh scripts/ensure-deps.sh deb
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) $(PROGRAM_ONLY) >/dev/null
	@$(CMAKE) -S . -B $(BUILD) -DGAZETRON_PNG=ON >/dev/null
	@$(CMAKE) --build $(BUILD) -j $(JOBS) --target gazetron
	cd $(BUILD) && cpack -G DEB

bench: program
	@sh scripts/ensure-deps.sh bench
	python3 bench/startup.py $(BUILD)/gazetron

clean:
	rm -rf $(BUILD)
