; The NSIS installer of the benchmark's reference tree: one solid LZMA stream, silent install into
; the folder given with /D=. makensis -DTREE=<tree> -DOUT=<installer> bench/reference.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
SilentInstall silent
Name "Bench"
OutFile "${OUT}"
InstallDir "$TEMP\Bench"
Section
  SetOutPath "$INSTDIR"
  File /r "${TREE}/*"
SectionEnd
