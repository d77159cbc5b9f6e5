runtime! syntax/scenario.vim
