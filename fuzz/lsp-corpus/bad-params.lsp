Content-Length: 133

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"debounceMs":0}}}Content-Length: 65

{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":3}Content-Length: 66

{"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{}}Content-Length: 56

{"jsonrpc":"2.0","id":4,"method":"textDocument/didOpen"}Content-Length: 55

{"jsonrpc":"2.0","id":5,"method":"shutdown","params":3}