# Sourced by the project's scripts: installs what the build needs from Debian's packages when it
# is missing and the script runs as root. Without root, missing packages are listed and the
# build goes on with what is there.

# Packages of the native builds, the benchmarks and the fuzzers; the URL and request library of
# orma check and report, openssl for the hashes of their page's style and script and the
# certificate of their tests' TLS server, the browser the page is tested and measured in, and GNU
# parallel, which the test of a project spread over jobs runs.
ORMA_NATIVE_PACKAGES=(cmake ninja-build g++ make ccache binutils googletest libgtest-dev libgmock-dev
                      libbenchmark-dev nlohmann-json3-dev libsimdjson-dev libcli11-dev clang libclang-rt-14-dev python3
                      libcurl4-openssl-dev openssl chromium chromium-driver python3-selenium parallel)
# Packages of the benchmark command beside the native ones: GNU time, for peak memory.
ORMA_BENCH_PACKAGES=(time)
# Packages of the 32-bit Windows build and of running it.
ORMA_WINDOWS_PACKAGES=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386)
# Packages of the build in the C++ ABI of Microsoft's compiler, beside the Windows ones: clang's
# linker for that ABI (lld-link) and the LLVM archiver.
ORMA_MSVC_ABI_PACKAGES=(clang lld llvm)

orma_missing_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  echo "${missing[@]}"
}

orma_install() {
  local want=("$@") missing
  missing=$(orma_missing_packages "${want[@]}")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: not root, cannot install: $missing" >&2
    return 0
  fi
  echo "setup: installing $missing"
  if [[ " $missing " == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing >/dev/null
}
