# Two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
DEBS = cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev \
       libgl-dev libsqlite3-dev libzip-dev libzint-dev libgtest-dev libgmock-dev libbenchmark-dev lld sqlite3 zip unzip \
       xvfb xauth openbox x11-utils x11-xkb-utils xdotool poppler-utils zbar-tools libcups2-dev strace qt6-translations-l10n locales postgresql

# The tests run under a locale whose decimal separator is a comma (set by the tests themselves,
# see CMakeLists.txt), so that nothing reads or writes numbers with the machine's locale.
LOCALE_COMA = es_ES.UTF-8

.PHONY: run test deps build locale-coma

deps:
	@missing=""; for p in $(DEBS); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@sh tools/primer-arranque.sh $(BUILD)
	$(BUILD)/tarsel

# Generated once on the machine (Debian: listed in /etc/locale.gen, then locale-gen).
locale-coma: deps
	@if ! locale -a 2>/dev/null | grep -qix 'es_ES\.utf-\?8'; then \
	  echo "Generating $(LOCALE_COMA)"; \
	  touch /etc/locale.gen; \
	  sed -i 's/^# *\(es_ES\.UTF-8 UTF-8\)/\1/' /etc/locale.gen; \
	  grep -q '^es_ES\.UTF-8 UTF-8' /etc/locale.gen || echo 'es_ES.UTF-8 UTF-8' >> /etc/locale.gen; \
	  locale-gen; \
	fi

# The long runs (CTest label "larga") are left out: `cd build && ctest -L larga` runs them.
test: build locale-coma
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE larga
