# The kernels' instruction set, forced for a whole run by ZORV_SIMD_TARGET:
# every instruction set that the machine has gives the same console and the
# same files; a name that is none of them is refused before anything is
# read or written.
source "$FIX/decode/uu.sh"
article() { echo "Subject: $1 (1/1)"; echo; echo "begin 644 $1.bin"; data pic; echo '`'; echo end; }
article one > a.01
article two | perl -pe 's/\n/\r\n/' > a.02

row "an unknown name is refused"
ZORV_SIMD_TARGET=avx9 z /l /o a.01 a.02 </dev/null | sed 's/(plain[^)]*)/(plain ...)/'
files

row "every instruction set gives what the plain one gives"
targets=$(ZORV_SIMD_TARGET=- "$ZORV" 2>&1 </dev/null | sed -n 's/.*(\(plain[^)]*\)).*/\1/p')
mkdir ../runs
for t in $targets; do
  mkdir "../runs/$t" && cp a.01 a.02 "../runs/$t/"
  (cd "../runs/$t" && ZORV_SIMD_TARGET=$t "$ZORV" /o a.01 a.02 </dev/null > ../$t.console)
  cmp -s "../runs/$t.console" ../runs/plain.console || echo "$t: the console differs"
  for f in one.bin two.bin; do cmp -s "../runs/$t/$f" ../runs/plain/$f || echo "$t: $f differs"; done
done
case " $targets " in *" plain "*) echo "the plain one among them" ;; *) echo "no plain one in: $targets" ;; esac
cat ../runs/plain.console
(cd ../runs/plain && same one.bin pic && same two.bin pic)
