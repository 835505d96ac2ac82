# A name with a directory is refused in every run, "/o" included, before
# anything is opened, created or deleted: the message, exit status 1, and
# nothing made or changed here or there.
mkdir -p outside sub work
printf 'Subject: x (1/1)\n\nbegin 644 x.bin\n#86)C\n`\nend\n' > outside/x.01
cp outside/x.01 sub/a; cp outside/x.01 sub/z
cd work

row "/o with the same name twice, in a directory beside this one"
z /o ../outside/x.01 ../outside/x.01 </dev/null
z /o '..\outside\x.01' '..\outside\x.01' </dev/null

row "/o bounds with a directory: either of them"
z /o sub/a sub/z </dev/null
z /o a sub/z </dev/null
z /o ../sub/a z </dev/null

row "a pattern and a name with a directory in a normal run, with /l and /d"
z /l /d ../outside/x.01 </dev/null
z /l '../sub/*' </dev/null

cd ..
files outside; files sub; files work
