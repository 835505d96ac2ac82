# Every instruction set that the machine has (ZORV_SIMD_TARGET) decodes
# yEnc as the plain kernel does: the same console and the same files, for
# uuenview's parts, CR LF, a wire dump and a damaged part.
source "$FIX/yenc.sh"
mkdir ../o ../e
payload 60000 ../o/big.bin
uuy ../o/big.bin 200 ../e
python3 -c 'import random; r=random.Random(5); open("../o/dots.bin","wb").write(bytes(4 if r.random() < 0.3 else r.randrange(256) for _ in range(9000)))'
$YPY ../o/dots.bin dots.bin 3000 ../e/dump --careless --stuff --crlf
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; art w.$k "\"dots.bin\" yEnc ($k/3)" < ../e/dump.$k; done
crlf p.2
flip p.3 12

targets=$(ZORV_SIMD_TARGET=- "$ZORV" 2>&1 </dev/null | sed -n 's/.*(\(plain[^)]*\)).*/\1/p')
mkdir ../runs
for t in $targets; do
  mkdir "../runs/$t" && cp p.* w.* "../runs/$t/"
  (cd "../runs/$t" && printf 'nn' | ZORV_SIMD_TARGET=$t "$ZORV" '*.*' > ../$t.console)
  cmp -s "../runs/$t.console" ../runs/plain.console || echo "$t: the console differs"
  for f in big.bin dots.bin; do cmp -s "../runs/$t/$f" ../runs/plain/$f || echo "$t: $f differs"; done
done
case " $targets " in *" plain "*) echo "the plain one among them" ;; *) echo "no plain one in: $targets" ;; esac
grep -a yEnc ../runs/plain.console
(cd ../runs/plain && ranges ../../o/big.bin big.bin 1-51200 51201-60000 && verdict ../../o/dots.bin dots.bin)
