# The fuzz targets, one for each fuzz/fuzz_<target>.cpp (as fuzz/CMakeLists.txt
# builds them), in the array fuzz_targets.  Sourced by the fuzz scripts from
# the top of the tree.
fuzz_targets=()
for f in fuzz/fuzz_*.cpp; do
  f=${f#fuzz/fuzz_}
  fuzz_targets+=("${f%.cpp}")
done
