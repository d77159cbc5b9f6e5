" Line and train descriptions. A key word is found as the readers find it:
" the key item (up to the first comma) holds every word of the row kind, case
" ignored where the kind ignores it. Each `" key:` line names the key word
" the pattern below it stands for; a test holds them to `scenario_tool
" explain`.
if exists('b:current_syntax')
  finish
endif

syntax match scenarioNumber /\v(^|[ \t,])@<=-?\d+(\.\d+)?([ \t,]|$)@=/
syntax match scenarioComma /,/
syntax region scenarioQuoted start=/"/ end=/"/

if &filetype ==# 'scenario-line'
  " key: lunghezza percorso
  syntax match scenarioKey /\v\c^\s*\zs([^,]*percorso)@=([^,]*lunghezza)@=[^,]*/
  " key: progressiva chilometrica tre
  syntax match scenarioKey /\v\C^\s*\zs([^,]*tre)@=([^,]*progressiva)@=[^,]*/
  " key: progressiva chilometrica due
  syntax match scenarioKey /\v\C^\s*\zs([^,]*due)@=([^,]*progressiva)@=[^,]*/
  " key: progressiva chilometrica uno
  syntax match scenarioKey /\v\C^\s*\zs([^,]*uno)@=([^,]*progressiva)@=[^,]*/
  " key: sfondo uno
  syntax match scenarioKey /\v\C^\s*\zs([^,]*sfondo)@=([^,]*uno)@=[^,]*/
  " key: sfondo due
  syntax match scenarioKey /\v\C^\s*\zs([^,]*sfondo)@=([^,]*due)@=[^,]*/
  " key: sfondo tre
  syntax match scenarioKey /\v\C^\s*\zs([^,]*sfondo)@=([^,]*tre)@=[^,]*/
  " key: ripetizione segnali 4 codici
  syntax match scenarioKey /\v\C^\s*\zs([^,]*segnali)@=([^,]*ripetizione)@=[^,]*/
  " key: pendenza
  syntax match scenarioKey /\v\c^\s*\zs[^,]*pendenza[^,]*/
  " key: curvas4
  syntax match scenarioKey /\v\c^\s*\zs[^,]*curva[^,]*/
  " key: montagna
  syntax match scenarioKey /\v\c^\s*\zs[^,]*montagna[^,]*/
  " key: indicatori_vmax
  syntax match scenarioKey /\v\c^\s*\zs[^,]*indicatori_v[^,]*/
  " key: cartello_indicatore
  syntax match scenarioKey /\v\c^\s*\zs([^,]*indicat)@=([^,]*cartello)@=[^,]*/
else
  " key: percentuale massa frenata
  syntax match scenarioKey /\v\c^\s*\zs([^,]*frenata)@=([^,]*massa)@=[^,]*/
  " key: numero vetture
  syntax match scenarioKey /\v\c^\s*\zs[^,]*vetture[^,]*/
  " key: velocita
  syntax match scenarioKey /\v\c^\s*\zs[^,]*velocit[^,]*/
  " key: aderenza
  syntax match scenarioKey /\v\c^\s*\zs[^,]*aderenza[^,]*/
  " key: orologio
  syntax match scenarioKey /\v\c^\s*\zs[^,]*orologio[^,]*/
  " key: sabbia
  syntax match scenarioKey /\v\c^\s*\zs[^,]*sabbia[^,]*/
  " key: segnale
  syntax match scenarioKey /\v\c^\s*\zs[^,]*segnale[^,]*/
  " key: rallentamento
  syntax match scenarioKey /\v\c^\s*\zs[^,]*rallentamento[^,]*/
  " key: abbattimento
  syntax match scenarioKey /\v\c^\s*\zs[^,]*abbattimento[^,]*/
  " key: stazione
  syntax match scenarioKey /\v\c^\s*\zs[^,]*stazione[^,]*/
  " The station's name: everything after its sixteen numbers.
  " A look behind, since the key word's match owns the start of the line.
  syntax match scenarioStationName /\v\c(^\s*[^,]*stazione[^,]*(,[^,]*){16},\s*)@<=\S.{-}\ze\s*$/
endif

" Last, so that a header item wins over a key word it happens to hold.
syntax match scenarioHeader /\v^\s*\zs(-)@![^,]*\[[^,]*\][^,]*/
syntax match scenarioHyphen /\v^\s*\zs-[^,]*/

highlight default link scenarioKey Keyword
highlight default link scenarioHeader Title
highlight default link scenarioNumber Number
highlight default link scenarioComma Delimiter
highlight default link scenarioQuoted String
highlight default link scenarioStationName String
highlight default link scenarioHyphen Comment

let b:current_syntax = &filetype
