" Line and train descriptions, by the names pack and the builder use. Read
" after the *.txt rule, so `set filetype` overrules "text".
" The builder reads code page 1252 only: these files are read as cp1252
" whatever 'fileencodings' says (a UTF-8 guess would show a cp1252 "è" as
" an error and write it back as two bytes), and new ones are written so.
let s:line_names = 'line.txt,*_linea.txt'
let s:train_names = 'train.txt,*_*-.txt'

augroup scenario_descriptions
  autocmd!
  execute 'autocmd BufNewFile,BufRead' s:line_names 'set filetype=scenario-line'
  execute 'autocmd BufNewFile,BufRead' s:train_names 'set filetype=scenario-train'
  execute 'autocmd BufReadPre' s:line_names . ',' . s:train_names
        \ 'let g:scenario_saved_fencs = &fileencodings | set fileencodings=cp1252'
  execute 'autocmd BufReadPost' s:line_names . ',' . s:train_names
        \ 'if exists("g:scenario_saved_fencs") | let &fileencodings = g:scenario_saved_fencs'
        \ '| unlet g:scenario_saved_fencs | endif'
  execute 'autocmd BufNewFile' s:line_names . ',' . s:train_names
        \ 'setlocal fileencoding=cp1252 fileformat=dos'
augroup END
